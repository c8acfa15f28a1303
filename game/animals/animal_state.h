// The state of an animal animated with the spaced names ("swing", "swing blink", "fly",
// "fly blink", "happy", "underwater"): it waits still and a little smaller until it is first picked
// up, turns upright and grows to full size while carried, plays an idle variation every 4 to 6 s,
// swaps to the underwater loop while its eyes are below the sea line, glides the camera back to
// its rest height when let go, and lets the finale change its animation and freeze it.
//
// It drives the skeletal animation, the 2D body, the (first) collider and the figure's sorting
// order on its own object. A missing one is logged once at start; what needs it is then skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Camera;
class Collider2D;
class Rigidbody2D;
class SkeletonAnimation;
}  // namespace engine

namespace zoravel {

class AnimalState : public engine::Component {
 public:
  // Layers: on kDraggableLayer the drag driver can grab the animal, on kFrozenLayer it cannot.
  static constexpr int kDraggableLayer = 8;
  static constexpr int kFrozenLayer = 0;
  static constexpr float kHappySeconds = 1.4f;
  static constexpr float kCameraRestY = 0;
  static constexpr float kCameraGlideSeconds = 1.5f;
  static constexpr float kMinIdleSeconds = 4, kMaxIdleSeconds = 6;

  // Every animation it plays (with the default swingBlinkAnimation): its skeletons need them all.
  static const std::vector<std::string>& AnimationNames();

  // ---- scene fields ----
  std::string swingBlinkAnimation = "swing blink";
  float initialPercentage = 0.9f;

  // ---- state ----
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  bool triggerAnimation = false;
  std::string currentAnimation = "EyesBlinkAnimation";
  std::string nextAnimation = "EyesBlinkAnimation";
  std::string previousNextAnimation;
  std::string previousCurrentAnimation;
  engine::Handle<engine::Camera> camera;
  bool isDragging = false;
  bool isUnderwater = false;
  engine::Vec3 expectedScale{1, 1, 1};
  engine::Handle<engine::Object> eyes;

  void Start() override;
  void Update() override;

  // ---- drag messages ----
  void OnStartDrag();
  void OnStopDrag();

  // ---- operations ----
  // The finale's pose: `animation` loops at once and `blinkAnimation` becomes the idle variation.
  void ChangeAnimation(const std::string& animation, const std::string& blinkAnimation);
  // Out of the drag driver's reach (layer 0), kinematic, drawn at order 0, stopped.
  void DisableDrag();
  // Back on the draggable layer, dynamic, drawn at order 1.
  void EnableDrag();
  // The pick-up: dynamic and solid, "happy" for 1.4 s, then flying.
  void RemoveFromIsland();
  // Starts an idle timer (another one if one already runs: the variations then come twice as often).
  void WaitAnimation();
  // Plays the current loop again (scheduled 1.4 s after a pick-up).
  void RunAnimation();

  // For components that only know the object: is its AnimalState carrying it? False without one.
  static bool IsDragging(const engine::Object& o);

 private:
  engine::Routine IdleTimer();
  void CheckUnderwater();
  void Play(const std::string& name, bool loop);
  void Queue(const std::string& name);
  void SetSortingOrder(int order);
  void SetBodyType(engine::RigidbodyType2D type);
  void SetTrigger(bool trigger);
  engine::SkeletonAnimation* skeleton();
  engine::Rigidbody2D* body();

  engine::Handle<engine::Rigidbody2D> body_;
  engine::Handle<engine::Collider2D> collider_;
};

}  // namespace zoravel
