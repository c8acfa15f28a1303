/*
 * Writes the target of the CameraFollow2D found at start: a pick-up sets it, a release clears it,
 * and so does one delayed call after start. Without that component SetTarget does nothing.
 */
#include "game/animals/follow_the_boat.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/camera/camera_follow_2d.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(FollowTheBoat) {
  t.field("mainTarget", &FollowTheBoat::mainTarget);
  t.field("boat", &FollowTheBoat::boat);
  t.method("OnStartDrag", &FollowTheBoat::OnStartDrag);
  t.method("OnStopDrag", &FollowTheBoat::OnStopDrag);
  t.method("DisableTarget", &FollowTheBoat::DisableTarget);
}

void FollowTheBoat::Start() {
  camera2DScript = GetComponent<CameraFollow2D>();
  if (!camera2DScript)
    Log::Warn("FollowTheBoat on \"", object().name, "\" has no CameraFollow2D beside it; the camera will not follow drags");
  Invoke("DisableTarget", kSceneTargetSeconds);
}

void FollowTheBoat::SetTarget(Object* o) {
  if (CameraFollow2D* f = camera2DScript.get()) f->target = o;
}

void FollowTheBoat::OnStartDrag(Object* draggedObject) {
  // A message without an object leaves the current target alone.
  if (!draggedObject) return;
  // With no boat set, whatever is picked up becomes the target. When the boat is carried, an empty
  // mainTarget clears it.
  if (boat.get() && draggedObject == boat.get())
    SetTarget(mainTarget.get());
  else
    SetTarget(draggedObject);
}

void FollowTheBoat::OnStopDrag() { SetTarget(nullptr); }

void FollowTheBoat::DisableTarget() { SetTarget(nullptr); }

}  // namespace zoravel
