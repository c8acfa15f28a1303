// The drag camera's finger: where a touch begins, the threshold before the view moves, the steps
// of a drag and the release that hands the view to the momentum and the glide back.
#include "engine/input/input.h"
#include "game/camera/drag_camera.h"
#include "game/camera/drag_camera_math.h"

namespace zoravel {

using namespace engine;
using namespace drag_camera;

bool DragCamera::IsTouchStart() const {
  if (Input::touchCount() > 0) return Input::GetTouch(0).phase == TouchPhase::Began;
  return Input::GetMouseButtonDown(0);
}

bool DragCamera::IsTouchEnd() const {
  if (Input::touchCount() > 0) {
    const TouchPhase p = Input::GetTouch(0).phase;
    if (p == TouchPhase::Ended || p == TouchPhase::Canceled) return true;
  }
  return Input::GetMouseButtonUp(0);
}

void DragCamera::HandleFirstTouch() {
  // Only the first finger drags; the others are ignored.
  if (Input::touchCount() == 0) return;
  const Touch& t = Input::GetTouch(0);
  if (t.fingerId != m_originFingerId) {
    // Another finger took over: its drag starts here, even if its first frame went unseen.
    m_originFingerId = t.fingerId;
    if (t.phase != TouchPhase::Began) ClickBegin(t.position);
  }
  switch (t.phase) {
    case TouchPhase::Began: ClickBegin(t.position); break;
    case TouchPhase::Moved: ClickMove(t.position); break;
    case TouchPhase::Ended: ClickEnd(t.position); break;
    case TouchPhase::Stationary:
    case TouchPhase::Canceled: break;
  }
}

void DragCamera::ClickBegin(Vec2 inputVec) {
  if (allowFollowRoutine_) {
    StopRoutine(allowFollowRoutine_);
    allowFollowRoutine_ = 0;
  }
  m_isTouching = true;
  if (m_isFollowingTarget) m_isBanFollow = true;
  m_isScrolling = false;
  m_isAutoScrollingX = m_isAutoScrollingY = false;
  m_isAdjustingX = m_isAdjustingY = false;
  m_startPos = m_offsetPos = inputVec;
  ScrollCamera_Start();
}

void DragCamera::ClickMove(Vec2 inputVec) {
  if (m_isScrolling) {
    const Vec2 delta = inputVec - m_offsetPos;
    m_offsetPos = inputVec;
    ScrollCamera_Move(delta);
  } else if ((inputVec - m_startPos).SqrLength() > THRESHOLD_DRAG) {
    // Far enough from where it went down: the drag starts from here.
    m_offsetPos = inputVec;
    m_isScrolling = true;
  }
}

void DragCamera::ClickEnd(Vec2 inputVec) {
  if ((inputVec - m_startPos).SqrLength() > THRESHOLD_DRAG) ScrollCamera_Move(inputVec - m_offsetPos);
  m_isAutoScrollingX = m_isAutoScrollingY = true;
  m_isAdjustingX = m_isAdjustingY = true;
  m_isTouching = m_isScrolling = false;
  if (m_isFollowingTarget) {
    if (allowFollowRoutine_) StopRoutine(allowFollowRoutine_);
    allowFollowRoutine_ = StartRoutine(AllowFollowTarget());
  }
}

Routine DragCamera::AllowFollowTarget() {
  // The child may want to look around after letting go: following waits a moment.
  co_await WaitSeconds{3};
  m_isBanFollow = false;
  allowFollowRoutine_ = 0;
}

void DragCamera::ScrollCamera_Start() {
  m_isAutoScrollingX = m_isAutoScrollingY = false;
  m_accumlatedDelta = {0, 0};
}

void DragCamera::ScrollCamera_Move(Vec2 delta) {
  const Vec2 p = GetLogicPos();
  SetLogicPos({ClampToBound(p.x - delta.x, m_maxX), ClampToBound(p.y - delta.y, m_maxY)});
  m_accumlatedDelta = (delta * 50 + m_accumlatedDelta * 50) / 100;
}

void DragCamera::ScrollCamera_End() { m_isAutoScrollingX = m_isAutoScrollingY = true; }

}  // namespace zoravel
