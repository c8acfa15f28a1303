/*
 * Each LateUpdate closes a fixed share of the gap in x and y and leaves z alone: a goal 10 units
 * away gives steps of 1, then 0.9, then 0.81.
 */
#include "game/drag/move_camera_following_dragged_objects.h"

#include "engine/core/registry.h"
#include "game/app/global_vars.h"
#include "game/drag/draggable.h"

namespace zoravel {

ZV_COMPONENT(MoveCameraFollowingDraggedObjects) {}

void MoveCameraFollowingDraggedObjects::LateUpdate() {
  Draggable* first = GlobalVars::onBordersObjects.First();
  if (!first) return;
  const engine::Vec3 goal = first->transform().position();
  engine::Vec3 p = transform().position();
  p.x += (goal.x - p.x) * kShare;
  p.y += (goal.y - p.y) * kShare;
  transform().SetPosition(p);
}

}  // namespace zoravel
