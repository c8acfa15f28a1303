/*
 * Rights a carried dinosaur and turns sea line crossings into sound events. The checker watches
 * the eyes and sends a message by name on each crossing; DinosaurState registers methods under
 * those names to receive them.
 */
#include "game/animals/dinosaur_state.h"

#include "engine/core/registry.h"
#include "game/common/sound_events.h"

namespace zoravel {

ZV_COMPONENT(DinosaurState) {
  t.method("OnStartDrag", &DinosaurState::OnStartDrag);
  t.method("OnStopDrag", &DinosaurState::OnStopDrag);
  t.method("OnGoingUnderWater", &DinosaurState::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &DinosaurState::OnLeavingUnderWater);
}

ZV_COMPONENT(DinosaursUnderwaterChecker) { t.field("seaYLevel", &DinosaursUnderwaterChecker::seaYLevel); }

void DinosaurState::Update() {
  if (isDragging) AnimalParts::TurnUpright(transform());
}

void DinosaurState::OnGoingUnderWater() { SoundEvents::FireEvent(SoundEvent::AnimalGoesUnderwater, &object(), true); }

void DinosaurState::OnLeavingUnderWater() {
  SoundEvents::FireEvent(SoundEvent::AnimalIsReleasedUnderwater, &object(), false);
  SoundEvents::FireEvent(SoundEvent::AnimalIsReleasedUnderwater, &object(), true);
}

// Looked up once; without tagged eyes Update does nothing and isUnderwater stays false.
void DinosaursUnderwaterChecker::Start() { eyes = AnimalParts::FindTagged(object(), "Eyes"); }

void DinosaursUnderwaterChecker::Update() {
  engine::Object* e = eyes.get();
  if (!e) return;
  const bool under = AnimalParts::IsUnder(e->transform().position().y, seaYLevel);
  // The flag limits this to one message per crossing, and it is set before sending so that
  // receivers read the new state.
  if (under && !isUnderwater) {
    isUnderwater = true;
    SendMessage("OnGoingUnderWater");
  } else if (!under && isUnderwater) {
    isUnderwater = false;
    SendMessage("OnLeavingUnderWater");
  }
}

}  // namespace zoravel
