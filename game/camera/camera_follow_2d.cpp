#include "game/camera/camera_follow_2d.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/smoothing.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(CameraFollow2D) {
  t.field("target", &CameraFollow2D::target);
  t.field("damping", &CameraFollow2D::damping);
  t.field("lookAheadFactor", &CameraFollow2D::lookAheadFactor);
  t.field("lookAheadReturnSpeed", &CameraFollow2D::lookAheadReturnSpeed);
  t.field("lookAheadMoveThreshold", &CameraFollow2D::lookAheadMoveThreshold);
}

void CameraFollow2D::Update() {
  Object* t = target.get();
  if (!t) {
    followed_.reset();
    currentVelocity_ = {};
    return;
  }
  const Vec3 tp = t->transform().position();
  if (!(followed_ == Handle<Object>(t))) {
    // A new target: start from where it is, without a jump in the look-ahead.
    followed_ = t;
    lastTargetPosition_ = tp;
    lookAheadPos_ = {};
  }
  const float dt = Time::deltaTime;
  const float dx = tp.x - lastTargetPosition_.x;
  if (std::fabs(dx) > lookAheadMoveThreshold)
    lookAheadPos_ = {lookAheadFactor * (dx >= 0 ? 1.0f : -1.0f), 0, 0};
  else
    lookAheadPos_.x = MoveTowards(lookAheadPos_.x, 0, lookAheadReturnSpeed * dt);
  const Vec3 aim = tp + lookAheadPos_;
  Vec3 cp = transform().position();
  cp.x = SmoothDamp(cp.x, aim.x, currentVelocity_.x, damping, dt);
  cp.y = SmoothDamp(cp.y, aim.y, currentVelocity_.y, damping, dt);
  transform().SetPosition(cp);
  lastTargetPosition_ = tp;
}

}  // namespace zoravel
