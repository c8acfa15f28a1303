/*
 * Eases cameras toward a goal a little each frame, in three components that share no members. The
 * first chases its target once that leaves a box around the camera, aiming somewhat ahead of its
 * motion. The second slides its object vertically to a set height, held back by its own flag and
 * by global drag state. The third eases the main camera's field of view and roll, and swings the
 * camera's parent around the origin.
 */
#include "game/camera/follow_cameras.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/smoothing.h"
#include "engine/render/camera.h"
#include "game/app/global_vars.h"

namespace zoravel {

ZV_COMPONENT(DinosaursCameraFollow2D) {
  t.field("target", &DinosaursCameraFollow2D::target);
  t.field("xMaxOffset", &DinosaursCameraFollow2D::xMaxOffset);
  t.field("yMaxOffset", &DinosaursCameraFollow2D::yMaxOffset);
  t.field("damping", &DinosaursCameraFollow2D::damping);
  t.field("lookAheadFactor", &DinosaursCameraFollow2D::lookAheadFactor);
  t.field("lookAheadReturnSpeed", &DinosaursCameraFollow2D::lookAheadReturnSpeed);
  t.field("lookAheadMoveThreshold", &DinosaursCameraFollow2D::lookAheadMoveThreshold);
}
ZV_COMPONENT(ResetCameraToCenter) {
  t.field("damping", &ResetCameraToCenter::damping);
  t.field("releasedtargetY", &ResetCameraToCenter::releasedtargetY);
}
ZV_COMPONENT(CameraController) {
  t.field("targetFOV", &CameraController::targetFOV);
  t.field("smooth", &CameraController::smooth);
  t.field("orbitSpeed", &CameraController::orbitSpeed);
  t.field("targetZRotation", &CameraController::targetZRotation);
}

// ---- following ----

void DinosaursCameraFollow2D::Start() { target.reset(); }

void DinosaursCameraFollow2D::Update() {
  engine::Object* t = target.get();
  if (!t) {
    m_CurrentVelocity = {};
    // The next target's first frame then only records where it is. Otherwise dx would measure the
    // jump from the old target's last place and throw the look-ahead to one side.
    resetLastPosition = true;
    return;
  }
  const engine::Vec3 tp = t->transform().position();
  if (resetLastPosition) {
    resetLastPosition = false;
    m_LastTargetPosition = tp;
    return;
  }
  engine::Vec3 cp = transform().position();
  // Both axes must be inside for the camera to rest: with the defaults, a target 3.9 across and
  // 2.9 up leaves it still, while 4 across starts the chase on both axes. Returning here leaves
  // m_LastTargetPosition as it was, so the next dx covers the whole move made inside the box.
  if (std::fabs(tp.x - cp.x) < xMaxOffset && std::fabs(tp.y - cp.y) < yMaxOffset) return;
  const float dx = tp.x - m_LastTargetPosition.x;
  if (std::fabs(dx) > lookAheadMoveThreshold) {
    // The look-ahead has a fixed size and takes only its sign from dx: with the defaults, a step
    // of -0.2 gives -3, and so does a step of -2.
    m_LookAheadPos = {lookAheadFactor * (dx >= 0 ? 1.0f : -1.0f), 0, 0};
  } else {
    // Below the threshold the look-ahead shrinks steadily: from 3 at the default 0.5 per second it
    // takes 6 seconds to reach 0.
    const float step = lookAheadReturnSpeed * engine::Time::deltaTime;
    m_LookAheadPos = {engine::MoveTowards(m_LookAheadPos.x, 0, step), engine::MoveTowards(m_LookAheadPos.y, 0, step),
                      engine::MoveTowards(m_LookAheadPos.z, 0, step)};
  }
  const engine::Vec3 aim = tp + m_LookAheadPos;
  const float dt = engine::Time::deltaTime;
  // Only x and y are eased; the camera keeps its own z, whatever the target's depth.
  cp.x = engine::SmoothDamp(cp.x, aim.x, m_CurrentVelocity.x, damping, dt);
  cp.y = engine::SmoothDamp(cp.y, aim.y, m_CurrentVelocity.y, damping, dt);
  transform().SetPosition(cp);
  m_LastTargetPosition = tp;
}

// ---- back to the standard height ----

void ResetCameraToCenter::Start() {
  m_CurrentVelocity = {};
  anAnimalIsDragged = true;
}

void ResetCameraToCenter::Update() {
  draggedObjects = GlobalVars::draggedObjects.Count();
  releasedObjects = GlobalVars::releasedObjects.Count();
  // This comes before the test below, so a ban on returning ends as soon as something is dragged
  // again.
  if (draggedObjects > 0) GlobalVars::returnToBoatDisabled = false;
  if (GlobalVars::returnToBoatDisabled || anAnimalIsDragged) return;
  engine::Vec3 p = transform().position();
  if (std::fabs(p.y - releasedtargetY) < 0.01f) {
    // The flag also marks the glide as done: once within 0.01 of the height, it keeps the method
    // idle until it is cleared again.
    anAnimalIsDragged = true;
    return;
  }
  engine::Vec3 goal{p.x, releasedtargetY, p.z};
  engine::Vec3 next = engine::SmoothDamp(p, goal, m_CurrentVelocity, damping, engine::Time::deltaTime);
  next.z = p.z;
  transform().SetPosition(next);
}

// ---- perspective smoothing ----

void CameraController::Update() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const float dt = engine::Time::deltaTime;
  float velocity = 0;  // shared by the zoom and the roll, fresh every frame
  cam->fieldOfView = engine::SmoothDamp(cam->fieldOfView, targetFOV, velocity, smooth, dt);
  if (engine::Transform* parent = cam->transform().parent()) {
    // Orbit about the world's up axis through the origin.
    engine::Quat turn = engine::Quat::FromEuler({0, orbitSpeed * dt, 0});
    // Position and rotation take the same turn, so the parent circles the origin and keeps the
    // same side toward it. Normalizing stops rounding errors from building up over many frames.
    parent->SetPosition(turn * parent->position());
    parent->SetRotation((turn * parent->rotation()).Normalized());
  }
  float orbitVelocity = 0;
  // The orbit speed itself fades toward 0, so a single push turns the view and dies out.
  orbitSpeed = engine::SmoothDamp(orbitSpeed, 0, orbitVelocity, 0.2f, dt);
  float roll = cam->transform().localEulerAngles().z;
  roll = engine::SmoothDampAngle(roll, targetZRotation, velocity, smooth, dt);
  cam->transform().SetLocalRotation(engine::Quat::FromZ(roll));
}

}  // namespace zoravel
