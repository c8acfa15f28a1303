#include "game/drag/rotate_to_follow_the_movement.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/common/animal_state_hooks.h"

namespace zoravel {

using engine::Vec3;

ZV_COMPONENT(RotateToFollowTheMovement) {
  t.field("speedThatTriggersRotation", &RotateToFollowTheMovement::speedThatTriggersRotation);
  t.field("animationDuration", &RotateToFollowTheMovement::animationDuration);
  t.method("OnStartDrag", &RotateToFollowTheMovement::OnStartDrag);
  t.method("OnStopDrag", &RotateToFollowTheMovement::OnStopDrag);
  t.method("OnStartDragPosition", &RotateToFollowTheMovement::OnStartDragPosition);
  t.method("OnStartDragPosition", &RotateToFollowTheMovement::OnStartDragPosition3);
  t.method("OnMovingDrag", &RotateToFollowTheMovement::OnMovingDrag);
  t.method("OnMovingDrag", &RotateToFollowTheMovement::OnMovingDrag3);
}

namespace {
std::string Text(Vec3 v) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(2) << '(' << v.x << ", " << v.y << ", " << v.z << ')';
  return out.str();
}
}  // namespace

void RotateToFollowTheMovement::Start() {
  lastPosition = transform().localPosition();
  rightScale = transform().localScale();
  leftScale = {-rightScale.x, rightScale.y, rightScale.z};
}

bool RotateToFollowTheMovement::ToWorld(Vec3 screen, Vec3& out) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) {
    if (!warnedNoCamera_) engine::Log::Warn("RotateToFollowTheMovement: no main camera; the animal does not turn");
    warnedNoCamera_ = true;
    return false;
  }
  out = cam->ScreenToWorldPoint(screen);
  return true;
}

void RotateToFollowTheMovement::OnStartDragPosition(engine::Vec2 p) { OnStartDragPosition3({p.x, p.y, 0}); }
void RotateToFollowTheMovement::OnStartDragPosition3(Vec3 p) {
  Vec3 w;
  if (ToWorld(p, w)) lastPosition = w;
}

void RotateToFollowTheMovement::OnMovingDrag(engine::Vec2 p) { OnMovingDrag3({p.x, p.y, 0}); }
void RotateToFollowTheMovement::OnMovingDrag3(Vec3 p) {
  Vec3 w;
  if (!ToWorld(p, w)) return;
  newPositionDbg = w;
  TurnIfNeeded(w);
}

void RotateToFollowTheMovement::TurnIfNeeded(Vec3 w) {
  const float dt = engine::Time::deltaTime;
  if (!(dt > 0)) {  // no time went by (a paused clock, two moves in one frame): no speed to read
    lastPosition = w;
    return;
  }
  float speed = std::fabs(w.x - lastPosition.x) / dt;
  if (w.x < lastPosition.x) speed = -speed;
  dispSpeed = speed;
  const float sx = transform().localScale().x;
  if (speed > speedThatTriggersRotation && sx < 0) message = "RIGHT " + Text(w) + " " + Text(lastPosition);
  lastPosition = w;
  if (!isDragging || AnimalStateHooks::IsScalingUp(object())) return;

  Vec3 to;
  bool right = false;
  if (speed > speedThatTriggersRotation && sx < 0) {
    to = rightScale;
    right = true;
  } else if (speed < -speedThatTriggersRotation && sx > 0) {
    message = "LEFT";
    to = leftScale;
  } else {
    return;
  }
  // Halfway through a turn the scale's sign has already flipped back and forth: a turn that is
  // already heading this way is left to finish (piling up turns would each reset lastPosition to
  // an older point when they end, and a slow move would then read as a fast one). A turn the
  // other way replaces it.
  if (turn_.IsActive() && turningRight_ == right) return;
  turn_.Kill();
  turningRight_ = right;
  turn_ = engine::Tween::Scale(&object(), to, animationDuration).BindTo(this).OnComplete([this, w] { lastPosition = w; });
}

}  // namespace zoravel
