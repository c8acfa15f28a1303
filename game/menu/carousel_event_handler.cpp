/*
 * Answers the carousel's "OnSelectedLevel" message with a sound; the page number is ignored, so
 * every page sounds alike.
 */
#include "game/menu/carousel_event_handler.h"

#include "engine/core/registry.h"
#include "game/common/sound_events.h"

namespace zoravel {

ZV_COMPONENT(CarouselEventHandler) { t.method("OnSelectedLevel", &CarouselEventHandler::OnSelectedLevel); }

void CarouselEventHandler::OnSelectedLevel(int) { SoundEvents::FireEvent(SoundEvent::TouchMenu, &object(), false); }

}  // namespace zoravel
