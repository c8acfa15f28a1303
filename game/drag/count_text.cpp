/*
 * Tries the canvas text first; an object with both kinds has only that one changed.
 */
#include "game/drag/count_text.h"

#include "engine/render/text_mesh.h"
#include "engine/ui/text.h"

namespace zoravel {

bool WriteText(engine::Object& o, const std::string& text) {
  if (auto* t = o.GetComponent<engine::Text>()) {
    t->text = text;
    return true;
  }
  if (auto* m = o.GetComponent<engine::TextMesh>()) {
    m->text = text;
    return true;
  }
  return false;
}

}  // namespace zoravel
