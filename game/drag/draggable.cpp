/*
 * A pick-up message wakes both passes and puts the object on the carried list; from then on Update
 * pushes the picture back into the view, and LateUpdate measures how far it sticks out and turns
 * that into a state. A change of state updates the border list, and the release moves the object
 * from the carried list to the released one. The hold depends on the side-crossing flag, which is
 * set at pick-up and refreshed in LateUpdate, so Update works with the answer of the frame before.
 */
#include "game/drag/draggable.h"

#include "engine/anim/skeleton_animation.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/drawable.h"
#include "game/app/global_vars.h"
#include "game/util/camera_extensions.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(Draggable) {
  t.field("mainCamera", &Draggable::mainCamera);
  t.field("percentage", &Draggable::percentage);
  t.field("mustReturnToSafe", &Draggable::mustReturnToSafe);
  t.method("OnStartDrag", &Draggable::OnStartDrag);
  t.method("OnStopDrag", &Draggable::OnStopDrag);
}

void Draggable::Start() {
  if (!mainCamera) mainCamera = Camera::main();
  Rest();
}

// Not carried, its Update has nothing to do, nor its LateUpdate once it stands safe: both rest from
// their passes until it is picked up again.
void Draggable::Rest() {
  if (isDragged_) return;
  World::Get().RestFromPass(this, kHookUpdate);
  // After a release at a border, LateUpdate stays awake for one more CheckState, which puts the
  // state back to Safe. Without it the next press on the same edge would look like no change to
  // SetState and would not reach the border list.
  if (state == State::Safe) World::Get().RestFromPass(this, kHookLateUpdate);
}

Camera* Draggable::camera() {
  if (!mainCamera) mainCamera = Camera::main();  // a camera that came later, or after a scene change
  return mainCamera.get();
}

Bounds Draggable::RendererBounds() {
  if (auto* r = GetComponent<Drawable>()) return r->bounds();
  // An animal's picture is its skeleton's.
  if (auto* s = GetComponent<engine::SkeletonAnimation>(); s && s->valid()) return s->GetBounds();
  if (!warnedNoRenderer_) {
    warnedNoRenderer_ = true;
    Log::Warn("Draggable on \"", object().name, "\" has no renderer; its origin stands for its picture");
  }
  // With a zero size the border thresholds become 0 and the safe limit -1, so the origin alone is
  // compared with the edges.
  return {transform().position(), {0, 0, 0}};
}

// An overhang is positive past its edge and negative inside it: with the view's top at 5, a
// picture reaching up to 5.5 gives top = 0.5. The boxes are compared along the world axes.
bool Draggable::Measure(Overhang& out) {
  Camera* cam = camera();
  if (!cam) return false;
  cameraBounds = CameraExtensions::OrthographicBounds(*cam);
  objectBounds = RendererBounds();
  const Vec3 vmin = cameraBounds.min(), vmax = cameraBounds.max();
  const Vec3 bmin = objectBounds.min(), bmax = objectBounds.max();
  out.top = bmax.y - vmax.y;
  out.bottom = vmin.y - bmin.y;
  out.left = vmin.x - bmin.x;
  out.right = bmax.x - vmax.x;
  out.size = objectBounds.size();
  return true;
}

bool Draggable::IsSafe() {
  Overhang o;
  // No camera counts as safe, so mustReturnToSafe does not hold back a drag that began without
  // one.
  if (!Measure(o)) return true;
  // One unit inside the border thresholds, on every side measured against the height.
  const float limit = o.size.y * percentage - 1;
  // For height 8 and percentage 0.25 the limit is 8 * 0.25 - 1 = 1, while the top and bottom
  // states begin at 2.
  return o.top < limit && o.bottom < limit && o.left < limit && o.right < limit;
}

// Past the left edge `left` is negative, past the right edge `right` is positive. With half widths
// of 1 (picture) and 5 (view) spare is -4, so a centre at 4.5 gives left 8.5 and right 0.5: half a
// unit sticks out on the right.
bool Draggable::HorizontalDifferences(float& left, float& right) {
  Camera* cam = camera();
  if (!cam) return false;
  cameraBounds = CameraExtensions::OrthographicBounds(*cam);
  objectBounds = RendererBounds();
  relativePosition = cam->transform().rotation().Inverse() * (objectBounds.center - cam->transform().position());
  const float spare = objectBounds.extents.x - cameraBounds.extents.x;
  left = relativePosition.x - spare;
  right = relativePosition.x + spare;
  return true;
}

bool Draggable::IsCrossingHorizontalBorder() {
  float l = 0, r = 0;
  if (!HorizontalDifferences(l, r)) return false;
  return r > 0 || l < 0;
}

void Draggable::OnStartDrag() {
  isDragged_ = true;
  World::Get().WakeForPass(this, kHookUpdate);
  World::Get().WakeForPass(this, kHookLateUpdate);
  startedInSafe_ = IsSafe();
  isCrossingHorizontalBorder = IsCrossingHorizontalBorder();
  GlobalVars::releasedObjects.Remove(this);
  GlobalVars::draggedObjects.Add(this);
}

void Draggable::KeepInsideView() {
  // A picture that already crosses a side edge, such as one picked up half outside, is not pulled
  // in, vertically either, until CheckState finds it clear of both sides.
  if (!isDragged_ || isCrossingHorizontalBorder) return;
  float l = 0, r = 0;
  if (!HorizontalDifferences(l, r)) return;
  if (r > 0) transform().Translate({-r, 0, 0});
  if (l < 0) transform().Translate({-l, 0, 0});
  // The vertical uses the relative position measured before the sideways moves.
  const float hB = objectBounds.extents.y, hV = cameraBounds.extents.y;
  const float above = relativePosition.y + hB - hV;
  const float below = relativePosition.y - hB + hV;
  if (above > 0) transform().Translate({0, -above, 0});
  if (below < 0) transform().Translate({0, hB - hV - relativePosition.y, 0});
}

void Draggable::Update() { KeepInsideView(); }

void Draggable::LateUpdate() { CheckState(); }

void Draggable::CheckState() {
  if (!isDragged_) {
    SetState(State::Safe);
    Rest();
    return;
  }
  // Refreshed ahead of the early returns below, because the hold in the next Update depends on it
  // even while the object has yet to become safe.
  isCrossingHorizontalBorder = IsCrossingHorizontalBorder();
  if (mustReturnToSafe && !startedInSafe_) {
    if (!IsSafe()) return;
    startedInSafe_ = true;
  }
  Overhang o;
  if (!Measure(o)) return;
  State next;
  // Top and bottom are tested before the sides, so a press into a corner counts as vertical.
  if (o.top >= o.size.y * percentage) {
    next = State::OnTop;
  } else if (o.bottom >= o.size.y * percentage) {
    next = State::OnBottom;
  } else if (o.left >= o.size.x * percentage) {
    next = State::OnLeft;
  } else if (o.right >= o.size.x * percentage) {
    next = State::OnRight;
  } else if (IsSafe()) {
    next = State::Safe;
  } else {
    return;  // between the safe and the border thresholds: no change
  }
  SetState(next);
}

void Draggable::SetState(State s) {
  // Staying in a state does nothing, so the border messages go out once per change and not every
  // frame.
  if (s == state) return;
  state = s;
  if (s == State::Safe)
    GlobalVars::onBordersObjects.Remove(this);
  else
    GlobalVars::onBordersObjects.Add(this);
  if (s == State::OnRight) SendMessage("OnTheRightBorder");
  if (s == State::OnLeft) SendMessage("OnTheLeftBorder");
}

void Draggable::OnStopDrag() {
  KeepInsideView();  // still carried for this last hold
  isDragged_ = false;
  Rest();
  GlobalVars::releasedObjects.Add(this);
  GlobalVars::draggedObjects.Remove(this);
  GlobalVars::onBordersObjects.Remove(this);
}

void Draggable::OnDisable() {
  // An object nobody carries must not land on the released list, which would read as a drag that
  // has just ended.
  if (!isDragged_) return;
  isDragged_ = false;
  Rest();
  GlobalVars::releasedObjects.Add(this);
  GlobalVars::draggedObjects.Remove(this);
  GlobalVars::onBordersObjects.Remove(this);
}

void Draggable::OnDestroy() {
  // A carried object that goes (a scene change under a finger) leaves every list at once.
  GlobalVars::draggedObjects.Remove(this);
  GlobalVars::releasedObjects.Remove(this);
  GlobalVars::onBordersObjects.Remove(this);
}

}  // namespace zoravel
