/*
 * Recolours a chameleon from the objects its body touches, and separately alternates fade-out and
 * fade-in sound events at random intervals. Colour is taken once and then latched until ResetColor
 * clears the latch, which the drag messages schedule one second ahead.
 */
#include "game/animals/chameleon.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/animals/dinosaur_state.h"
#include "game/animals/dinosaurs_animation.h"
#include "game/common/sound_events.h"

namespace zoravel {

ZV_COMPONENT(ChamaleonActivator) { t.field("color", &ChamaleonActivator::color); }
ZV_COMPONENT(ChamaleonChangeColor) {
  t.method("OnStartDrag", &ChamaleonChangeColor::OnStartDrag);
  t.method("OnStopDrag", &ChamaleonChangeColor::OnStopDrag);
  t.method("ResetColor", &ChamaleonChangeColor::ResetColor);
}
ZV_COMPONENT(RandomFadeInFadeOutEvents) {
  t.field("fadeWaitMin", &RandomFadeInFadeOutEvents::fadeWaitMin);
  t.field("fadeWaitMax", &RandomFadeInFadeOutEvents::fadeWaitMax);
  t.field("raiseFadeIn", &RandomFadeInFadeOutEvents::raiseFadeIn);
}

void ChamaleonChangeColor::Update() {
  // Once a colour is taken the contacts are no longer searched, and a carried chameleon takes
  // none.
  if (colorChanged || ImDragged) return;
  auto* body = GetComponent<engine::Rigidbody2D>();
  if (!body) return;
  engine::ContactPoint2D contacts[20];
  const int n = body->GetContacts(contacts, 20);
  // The first contact with an activator wins, and at most 20 contacts are looked at.
  for (int i = 0; i < n; ++i) {
    engine::Collider2D* other = contacts[i].otherCollider;
    auto* activator = other ? other->object().GetComponent<ChamaleonActivator>() : nullptr;
    if (!activator) continue;
    if (auto* anim = GetComponent<DinosaursAnimation>()) anim->ModifyColorWith(activator->color);
    colorChanged = true;
    return;
  }
}

void ChamaleonChangeColor::OnStartDrag() {
  ImDragged = true;
  Invoke("ResetColor", 1);
}

void ChamaleonChangeColor::OnStopDrag() {
  ImDragged = false;
  // When this reset fires the latch opens, so the next Update can take the colour of the place
  // where the chameleon was put down.
  Invoke("ResetColor", 1);
}

void ChamaleonChangeColor::ResetColor() {
  if (auto* anim = GetComponent<DinosaursAnimation>()) {
    anim->ResetColor();
    colorChanged = false;
  }
}

void RandomFadeInFadeOutEvents::Start() { StartRoutine(FadeAfter(engine::Random::Range(fadeWaitMin, fadeWaitMax))); }

// One round: wait, fire or skip, then start the next round with a new random wait.
engine::Routine RandomFadeInFadeOutEvents::FadeAfter(float seconds) {
  co_await engine::WaitSeconds{seconds};
  bool underwater = false;
  for (auto* checker : engine::World::Get().FindObjectsOfType<DinosaursUnderwaterChecker>())
    underwater = underwater || checker->isUnderwater;
  // A skipped round leaves raiseFadeIn as it was, so the same event is due next time and fade-outs
  // and fade-ins keep alternating.
  if (!underwater) {
    SoundEvents::FireEvent(raiseFadeIn ? SoundEvent::RandomFadeIn : SoundEvent::RandomFadeOut, &object(), false);
    raiseFadeIn = !raiseFadeIn;
  }
  StartRoutine(FadeAfter(engine::Random::Range(fadeWaitMin, fadeWaitMax)));
}

}  // namespace zoravel
