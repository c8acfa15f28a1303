/*
 * Prepares a private, stopped copy of the bubbles effect at start and replays it at the mouth
 * whenever the named animation event arrives. The copy and the mouth are held as handles and
 * looked up again on each event, so whichever part is absent just makes the event do nothing.
 */
#include "game/animals/animal_skeleton_events_handler.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/animals/animal_parts.h"

namespace zoravel {

ZV_COMPONENT(AnimalSkeletonEventsHandler) {
  t.field("openMouthEventName", &AnimalSkeletonEventsHandler::openMouthEventName);
  t.field("bubbles", &AnimalSkeletonEventsHandler::bubbles);
}

void AnimalSkeletonEventsHandler::Start() {
  if (bubbles.empty()) {
    engine::Log::Warn("AnimalSkeletonEventsHandler on ", object().name, ": no bubbles template; no bubbles");
  } else if (engine::Object* copy = engine::World::Get().Instantiate(bubbles.name, &transform())) {
    copy->transform().SetLocalScale({kBubblesScale, kBubblesScale, kBubblesScale});
    if (auto* ps = copy->GetComponentInChildren<engine::ParticleSystem>(true)) {
      // Keeps the copy quiet until the first mouth event.
      ps->Stop();
      workingBubbles = ps;
    } else {
      engine::Log::Warn("AnimalSkeletonEventsHandler on ", object().name, ": template \"", bubbles.name,
                        "\" has no particle system; no bubbles");
    }
  }
  auto* skeleton = GetComponent<engine::SkeletonAnimation>();
  // Without a skeleton no event can arrive, so the mouth is not looked up either.
  if (!skeleton) return;
  skeleton->SubscribeEvents(this, [this](const std::string& name, const std::string&) { OnAnimationEvent(name); });
  mouth = AnimalParts::FindTagged(object(), "Mouth");
}

void AnimalSkeletonEventsHandler::OnAnimationEvent(const std::string& name) {
  if (name != openMouthEventName) return;
  engine::Object* m = mouth.get();
  engine::ParticleSystem* ps = workingBubbles.get();
  if (!m || !ps) return;
  // Moved before playing, so that the burst starts where the mouth is in this frame of the
  // animation.
  ps->transform().SetPosition(m->transform().position());
  ps->Play();
}

}  // namespace zoravel
