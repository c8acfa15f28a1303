/*
 * Switches one object on or off at start from a stored boolean preference, falling back to its own
 * object when no target is set.
 */
#include "game/pictures/enable_gallery.h"

#include "engine/core/registry.h"
#include "game/app/preferences.h"
#include "game/app/tweak_list.h"

namespace zoravel {

ZV_COMPONENT(EnableGallery) { t.field("button", &EnableGallery::button); }

void EnableGallery::Start() {
  engine::Object* target = button ? button.get() : &object();
  target->SetActive(Preferences::GetBool(TweakList::gallery));
}

}  // namespace zoravel
