/*
 * Each frame eases the camera toward its target plus a look-ahead offset, one axis at a time. The
 * target's position in the previous frame gives its direction of travel. Losing the target clears
 * the smoothing velocity and forgets whom the last position belonged to.
 */
#include "game/camera/camera_follow_2d.h"

#include <algorithm>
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
  t.field("xDeadZone", &CameraFollow2D::xDeadZone);
  t.field("yDeadZone", &CameraFollow2D::yDeadZone);
  t.field("minY", &CameraFollow2D::minY);
  t.field("maxY", &CameraFollow2D::maxY);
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
    // Makes dx 0 in this frame; otherwise the gap between two targets would count as travel.
    lastTargetPosition_ = tp;
    lookAheadPos_ = {};
  }
  Vec3 cp = transform().position();
  // Each axis rests while the target is within its dead zone.
  const bool followX = std::fabs(tp.x - cp.x) >= xDeadZone;
  const bool followY = std::fabs(tp.y - cp.y) >= yDeadZone;
  const float dt = Time::deltaTime;
  const float dx = tp.x - lastTargetPosition_.x;
  // With the defaults, a step of -0.2 sets the offset to -3 at once; a resting target lets it
  // shrink by 0.5 per second, so it is gone after 6 seconds.
  if (std::fabs(dx) > lookAheadMoveThreshold)
    lookAheadPos_ = {lookAheadFactor * (dx >= 0 ? 1.0f : -1.0f), 0, 0};
  else
    lookAheadPos_.x = MoveTowards(lookAheadPos_.x, 0, lookAheadReturnSpeed * dt);
  const Vec3 aim = tp + lookAheadPos_;
  // Clearing the velocity inside the dead zone makes the next chase start from rest.
  if (followX)
    cp.x = SmoothDamp(cp.x, aim.x, currentVelocity_.x, damping, dt);
  else
    currentVelocity_.x = 0;
  if (followY)
    cp.y = SmoothDamp(cp.y, aim.y, currentVelocity_.y, damping, dt);
  else
    currentVelocity_.y = 0;
  // std::clamp needs low <= high, so reversed limits switch the clamp off.
  if (minY <= maxY) cp.y = std::clamp(cp.y, minY, maxY);
  transform().SetPosition(cp);
  lastTargetPosition_ = tp;
}

}  // namespace zoravel
