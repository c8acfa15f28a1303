/*
 * Drives a mussel through three states: an open or closed one starts moving, and a delayed DoClose
 * or DoOpen settles it kMoveSeconds later. SetUp prepares bubbles and figure and draws a number
 * from which each Start picks the first move. After that MusselState reacts to a touch on its own
 * collider, while MusselAnimated reschedules itself; both act only in the open or closed state, so
 * they do not interrupt a move.
 */
#include "game/animals/mussels.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "game/animals/creature_bubbles.h"
#include "game/animals/tap_handler.h"

namespace zoravel {

using namespace engine;

// Invoke names its methods as text, so renaming one means changing its entry here and its Invoke
// calls together.
ZV_COMPONENT(MusselState) {
  t.field("OpenSound", &MusselState::OpenSound);
  t.field("CloseSound", &MusselState::CloseSound);
  t.field("BubbleSound", &MusselState::BubbleSound);
  t.method("DoClose", &MusselState::DoClose);
  t.method("DoOpen", &MusselState::DoOpen);
  t.method("AnimateBubble", &MusselState::AnimateBubble);
}
ZV_COMPONENT(MusselAnimated) {
  t.method("DoClose", &MusselAnimated::DoClose);
  t.method("DoOpen", &MusselAnimated::DoOpen);
  t.method("AnimateBubble", &MusselAnimated::AnimateBubble);
  t.method("DoAnimation", &MusselAnimated::DoAnimation);
}

// ---------------- both ----------------

int Mussel::SetUp() {
  bubbles = MakeCreatureBubbles(*this, kBubblesTemplate, {2.4f, 1.1f, 0});
  skeletonAnimation = GetComponent<SkeletonAnimation>();
  Play("swing", true);
  // Halves round to the even neighbour (the default rounding mode).
  return static_cast<int>(std::nearbyint(Random::Range(0.0f, 100.0f)));
}

void Mussel::Play(const std::string& animation, bool loop) {
  if (SkeletonAnimation* s = skeletonAnimation.get()) s->SetAnimation(0, animation, loop);
}

void Mussel::AnimateClose() {
  Play("close", false);
  status = kMoving;
  Invoke("DoClose", kMoveSeconds);
}

void Mussel::AnimateOpen() {
  Play("open", false);
  status = kMoving;
  Invoke("DoOpen", kMoveSeconds);
}

void Mussel::DoClose() {
  status = kClosed;
  Play("rest", false);
}

void Mussel::DoOpen() {
  status = kOpen;
  Play("swing", false);
}

void Mussel::Bubble() {
  if (ParticleSystem* ps = bubbles.get()) ps->Play();
}

// ---------------- the tapped one ----------------

void MusselState::Start() {
  audioSource = GetComponent<AudioSource>();
  if (!audioSource.get()) Log::Warn("MusselState on \"", object().name, "\": no sound emitter on the object; silent");
  // A missing layer gives a negative index; -1 & 31 is 31, so the mask becomes bit 31, hence the
  // warning below.
  layerMask_ = TapHandler::MaskOfLayer(kLayerName);
  if (Project::Get().LayerFromName(kLayerName) < 0)
    Log::Warn("MusselState on \"", object().name, "\": the project has no layer \"", kLayerName,
              "\"; only colliders on layer 31 can be tapped");
  const int n = SetUp();
  // Three mussels out of four start closed.
  if (n % 4 != 0) AnimateClose();
  else AnimateOpen();
}

// Only the first touch that began in this frame counts; a second finger landing in the same frame
// is ignored.
void MusselState::Update() {
  const Touch* first = nullptr;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Began) {
      first = &t;
      break;
    }
  if (!first) return;
  Collider2D* hit = TapHandler::ColliderUnder(first->position, layerMask_);
  if (!hit || &hit->object() != &object()) return;
  if (status == kClosed) {
    AnimateOpen();
    PlaySound(OpenSound);
  } else if (status == kOpen) {
    // The bubbles come 0.4 seconds into a closing that takes 0.8, so halfway through.
    Invoke("AnimateBubble", kBubbleDelay);
    AnimateClose();
    PlaySound(CloseSound);
  }
}

void MusselState::AnimateBubble() {
  Bubble();
  PlaySound(BubbleSound);
}

void MusselState::PlaySound(const std::string& clip) {
  AudioSource* source = audioSource.get();
  if (source && !clip.empty()) source->PlayOneShot(clip);
}

// ---------------- the automatic one ----------------

void MusselAnimated::Start() {
  const int n = SetUp();
  // Odd draws start closed, about half of the mussels: 37 closes, 40 opens.
  if (n % 2 != 0) AnimateClose();
  else AnimateOpen();
  Invoke("DoAnimation", Random::Range(kMinWait, kMaxWait));
}

void MusselAnimated::DoAnimation() {
  // Scheduled before the status is looked at, so the timer goes on even when this turn does
  // nothing. The shortest wait, 2 seconds, is longer than a move of 0.8.
  Invoke("DoAnimation", Random::Range(kMinWait, kMaxWait));
  if (status == kClosed) {
    AnimateOpen();
  } else if (status == kOpen) {
    Invoke("AnimateBubble", kBubbleDelay);
    AnimateClose();
  }
}

}  // namespace zoravel
