// Text on a canvas, in the language's font, wrapped to the element's width and aligned in it.
#pragma once

#include <memory>
#include <string>

#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  // "" follows the system language.
  std::string language;

  Text() { raycastTarget = false; }
  void DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) override;
  // The size of the drawn text in output pixels (0 before it was first drawn).
  Vec2 renderedSize() const;

 private:
  std::shared_ptr<Texture> texture_;
  std::string renderedText_, renderedLanguage_;
  int renderedPx_ = 0, renderedWrap_ = 0;
};

}  // namespace engine
