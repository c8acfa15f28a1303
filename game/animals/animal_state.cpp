/*
 * Runs an animal through waiting, being carried, diving and being let go, by keeping two names:
 * the loop to return to and the variation to play next. Drag messages and the eye height check
 * rewrite these names, while a timer routine only raises a flag that Update consumes. Code that
 * changes the situation must therefore set both names as well as play the new loop, or the next
 * variation would fall back to the old one. Start must record the full scale before Update can
 * ease towards it.
 */
#include "game/animals/animal_state.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/animals/animal_parts.h"
#include "game/util/scene_object_extensions.h"

namespace zoravel {

ZV_COMPONENT(AnimalState) {
  t.field("swingBlinkAnimation", &AnimalState::swingBlinkAnimation);
  t.field("initialPercentage", &AnimalState::initialPercentage);
  t.method("OnStartDrag", &AnimalState::OnStartDrag);
  t.method("OnStopDrag", &AnimalState::OnStopDrag);
  t.method("DisableDrag", &AnimalState::DisableDrag);
  t.method("EnableDrag", &AnimalState::EnableDrag);
  t.method("RemoveFromIsland", &AnimalState::RemoveFromIsland);
  t.method("WaitAnimation", &AnimalState::WaitAnimation);
  // RemoveFromIsland schedules this method by its string name, so the two spellings must stay the
  // same.
  t.method("RunAnimation", &AnimalState::RunAnimation);
}

const std::vector<std::string>& AnimalState::AnimationNames() {
  static const std::vector<std::string> names = {"swing", "swing blink", "fly", "fly blink", "happy", "underwater"};
  return names;
}

bool AnimalState::IsDragging(const engine::Object& o) {
  const AnimalState* s = o.GetComponent<AnimalState>();
  return s && s->isDragging;
}

void AnimalState::Start() {
  camera = engine::Camera::main();
  skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
  body_ = GetComponent<engine::Rigidbody2D>();
  collider_ = GetComponent<engine::Collider2D>();
  // Collects the missing parts so that one warning names them all, as in "rigid body, collider".
  std::string missing;
  auto lacks = [&missing](bool has, const char* part) {
    if (!has) missing += (missing.empty() ? "" : ", ") + std::string(part);
  };
  lacks(skeletonAnimation.get() != nullptr, "skeleton animation");
  lacks(body_.get() != nullptr, "rigid body");
  lacks(collider_.get() != nullptr, "collider");
  if (!missing.empty()) engine::Log::Warn("AnimalState on ", object().name, ": no ", missing, " on the object; left out");

  currentAnimation = "swing";
  Play("swing", true);
  nextAnimation = swingBlinkAnimation;
  WaitAnimation();

  SetBodyType(engine::RigidbodyType2D::Kinematic);
  SetTrigger(true);
  // Must be read before the shrink below, or the smaller size would become the target and the
  // animal would never grow to full size.
  expectedScale = transform().localScale();
  SetSortingOrder(0);
  // The shrink is subtracted from each axis, not multiplied: with 0.9, a scale of 1 becomes 0.9
  // and a scale of 0.5 becomes 0.4.
  const float d = 1 - initialPercentage;
  transform().SetLocalScale(expectedScale - engine::Vec3{d, d, d});
  eyes = AnimalParts::FindTagged(object(), "Eyes");
}

void AnimalState::Update() {
  // Runs before the timer check, so a variation due in the same frame as a dive already uses the
  // underwater names.
  CheckUnderwater();
  if (triggerAnimation) {
    // The variation plays once and the current loop is queued behind it, which leaves
    // currentAnimation untouched. The timer is one-shot and has to be started again here for the
    // next variation.
    Play(nextAnimation, false);
    Queue(currentAnimation);
    WaitAnimation();
    SendMessage("OnTimedAnimation");
  }
  if (isDragging) {
    AnimalParts::TurnUpright(transform());
    // Half of the remaining way each frame: 0.9 goes to 0.95, then 0.975, towards 1.
    transform().SetLocalScale(AnimalParts::SlerpVector(transform().localScale(), expectedScale, AnimalParts::kScalePerFrame));
  }
}

// Acts only when the eyes cross the sea line, with isUnderwater remembering the side. Without that
// memory the loop would restart and the message would be sent on every frame below the line.
void AnimalState::CheckUnderwater() {
  engine::Object* e = eyes.get();
  if (!e) return;
  const bool under = AnimalParts::IsUnder(e->transform().position().y, AnimalParts::kSeaLine);
  if (under && !isUnderwater) {
    isUnderwater = true;
    Play("underwater", true);
    // Both names are saved before they are overwritten: an animal that dives while "fly" and "fly
    // blink" are set gets this pair back when its eyes come up.
    previousCurrentAnimation = currentAnimation;
    currentAnimation = "underwater";
    previousNextAnimation = nextAnimation;
    nextAnimation = "underwater";
    SendMessage("OnGoingUnderWater");
  } else if (!under && isUnderwater) {
    currentAnimation = previousCurrentAnimation;
    isUnderwater = false;
    Play(currentAnimation, true);
    nextAnimation = previousNextAnimation;
    SendMessage("OnLeavingUnderWater");
  }
}

// Waits once and raises the flag; it never touches the skeleton itself. Update does the playing
// and starts the next wait.
engine::Routine AnimalState::IdleTimer() {
  triggerAnimation = false;
  co_await engine::WaitSeconds{engine::Random::Range(kMinIdleSeconds, kMaxIdleSeconds)};
  triggerAnimation = true;
}

void AnimalState::WaitAnimation() { StartRoutine(IdleTimer()); }

void AnimalState::OnStartDrag() { RemoveFromIsland(); }

// "happy" replaces the "fly" just set on the same track, but currentAnimation stays "fly", so the
// scheduled RunAnimation knows where to return.
void AnimalState::RemoveFromIsland() {
  SetBodyType(engine::RigidbodyType2D::Dynamic);
  SetTrigger(false);
  SetSortingOrder(1);
  isDragging = true;
  currentAnimation = "fly";
  Play("fly", true);
  nextAnimation = "fly blink";
  Play("happy", true);
  Invoke("RunAnimation", kHappySeconds);
}

// Reads the name when it fires, not when it was scheduled: an animal let go within the 1.4 s goes
// on with "swing" instead of starting to fly.
void AnimalState::RunAnimation() { Play(currentAnimation, true); }

// Body type, collider and sorting order are left as the pick-up set them, so the released animal
// stays dynamic and solid.
void AnimalState::OnStopDrag() {
  isDragging = false;
  currentAnimation = "swing";
  Play("swing", true);
  nextAnimation = swingBlinkAnimation;
  if (engine::Camera* cam = camera.get()) {
    const engine::Vec3 p = cam->transform().position();
    // Only the height changes; x and z are the camera's values at the moment of release.
    engine::Tween::Move(&cam->object(), {p.x, kCameraRestY, p.z}, kCameraGlideSeconds);
  }
}

// The idle timer is not restarted, so the first blinkAnimation comes whenever the wait already
// running ends.
void AnimalState::ChangeAnimation(const std::string& animation, const std::string& blinkAnimation) {
  currentAnimation = animation;
  Play(animation, true);
  nextAnimation = blinkAnimation;
}

void AnimalState::DisableDrag() {
  object().layer = kFrozenLayer;
  SetBodyType(engine::RigidbodyType2D::Kinematic);
  SetSortingOrder(0);
  // A kinematic body ignores forces but keeps its velocity, so without this the frozen animal
  // would drift on.
  if (engine::Rigidbody2D* b = body()) SceneObjectExtensions::ResetVelocity(*b);
}

void AnimalState::EnableDrag() {
  object().layer = kDraggableLayer;
  SetBodyType(engine::RigidbodyType2D::Dynamic);
  SetSortingOrder(1);
}

// The parts are taken at start; an operation called before (a saved level being restored) finds
// them itself.
engine::SkeletonAnimation* AnimalState::skeleton() {
  // Looks again whenever the handle is empty, so a call before Start still reaches the skeleton;
  // the result may be null and callers check it.
  if (!skeletonAnimation.get()) skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
  return skeletonAnimation.get();
}

engine::Rigidbody2D* AnimalState::body() {
  if (!body_.get()) body_ = GetComponent<engine::Rigidbody2D>();
  return body_.get();
}

void AnimalState::Play(const std::string& name, bool loop) {
  if (engine::SkeletonAnimation* s = skeleton()) s->SetAnimation(0, name, loop);
}

void AnimalState::Queue(const std::string& name) {
  if (engine::SkeletonAnimation* s = skeleton()) s->AddAnimation(0, name, true, 0);
}

void AnimalState::SetSortingOrder(int order) {
  if (engine::SkeletonAnimation* s = skeleton()) s->sortingOrder = order;
}

void AnimalState::SetBodyType(engine::RigidbodyType2D type) {
  if (engine::Rigidbody2D* b = body()) b->SetBodyType(type);
}

void AnimalState::SetTrigger(bool trigger) {
  if (!collider_.get()) collider_ = GetComponent<engine::Collider2D>();
  if (engine::Collider2D* c = collider_.get()) c->isTrigger = trigger;
}

}  // namespace zoravel
