/*
 * Start centres the camera and empties the global drag lists; Update then reads those lists every
 * frame and passes the result on to the two camera components beside it. The release of the last
 * carried object is handled once, by emptying the released list, and after that the border list
 * alone decides the target.
 */
#include "game/drag/follow_last_dragged_object.h"

#include "engine/core/registry.h"
#include "game/app/global_vars.h"
#include "game/camera/follow_cameras.h"
#include "game/drag/draggable.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(FollowLastDraggedObject) {
  t.field("mainTarget", &FollowLastDraggedObject::mainTarget);
  t.field("boat", &FollowLastDraggedObject::boat);
  t.field("timeToReachTheBoat", &FollowLastDraggedObject::timeToReachTheBoat);
  t.field("mainCamera", &FollowLastDraggedObject::mainCamera);
}

void FollowLastDraggedObject::Start() {
  Camera* cam = mainCamera ? mainCamera.get() : Camera::main();
  if (cam) {
    Vec3 p = cam->transform().position();
    cam->transform().SetPosition({0, 0, p.z});
  }
  follow = GetComponent<DinosaursCameraFollow2D>();
  resetToCenter = GetComponent<ResetCameraToCenter>();
  // The lists are global, so entries from before this start would otherwise count as drags here.
  GlobalVars::draggedObjects.Clear();
  GlobalVars::releasedObjects.Clear();
  GlobalVars::onBordersObjects.Clear();
}

void FollowLastDraggedObject::Update() {
  DinosaursCameraFollow2D* f = follow.get();
  ResetCameraToCenter* r = resetToCenter.get();
  const bool dragging = GlobalVars::draggedObjects.Count() > 0;
  // While another finger still carries something, released objects wait in their list and the
  // camera stays in its dragging mode.
  if (!dragging && GlobalVars::releasedObjects.Count() > 0) {
    // Everything has been let go: stop following and return to rest.
    if (f) f->target.reset();
    if (r) r->anAnimalIsDragged = false;
    GlobalVars::releasedObjects.Clear();
    return;
  }
  // The lists hand out live objects only: one destroyed meanwhile is simply not there.
  Draggable* last = GlobalVars::onBordersObjects.Last();
  // Set before the check for a follow camera, so the return-to-rest camera is told even when there
  // is none.
  if ((dragging || last) && r) r->anAnimalIsDragged = true;
  if (!f) return;
  if (!last) {
    f->target.reset();
  } else if (boat.get() && &last->object() == boat.get()) {
    f->target = mainTarget;
  } else {
    f->target = &last->object();
  }
}

}  // namespace zoravel
