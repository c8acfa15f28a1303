// A touch-scrolling camera over a bounded map measured in pixels. One finger drags the view; after
// the finger lifts the view keeps moving with a momentum that dies away, never past the map's
// edges, and then glides back inside an inner "visible" area that leaves a padding strip along the
// edges (the view may enter the strip while dragged, never stay there). While nobody touches it the
// camera may follow a target point with a look-ahead. The camera is sized so that m_targetWidth map
// pixels span the screen's width.
//
// Positions: the logical position is the camera's world position minus m_mapCenter. Finger travel
// in screen pixels moves the view by as many world units, against the finger, so that the map goes
// with it. Only the first touch counts; a touch that began on the interface is left to it.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"

namespace zoravel {

class DragCamera : public engine::Component {
 public:
  // ---- settings (a scene may set them) ----
  float m_pixelsToUnit = 1;
  float m_widthMap = 2048, m_heightMap = 2048;
  // The strip along the map's edges that dragging may enter and the view glides out of afterwards.
  float m_paddingScrollPixel = 40;
  // 0 … 1: larger keeps the momentum after a release longer.
  float m_sensibilityScrollMomentum0_1 = 0.2f;
  engine::Vec2 m_mapCenter;
  // Map pixels that span the screen's width (and, worked out from the screen, its height).
  int m_targetWidth = 960, m_targetHeight = 0;
  bool m_isFollowingTarget = false;
  float damping = 1;  // follow smoothing time, seconds
  float lookAheadFactor = 3;
  float lookAheadReturnSpeed = 0.5f;  // per second
  float lookAheadMoveThreshold = 0.1f;

  // ---- state ----
  bool m_isInited = false, m_isValidate = false;
  float m_maxX = 0, m_maxY = 0;                // hard bounds of the logical position (±)
  float m_visibleMaxX = 0, m_visibleMaxY = 0;  // where the view rests after a release (±)
  float m_sensibilityScrollMomentum = 0;       // momentum decay per second
  bool m_isTouching = false, m_isScrolling = false, m_isBanFollow = false;
  bool m_isAutoScrollingX = false, m_isAutoScrollingY = false;
  bool m_isAdjustingX = false, m_isAdjustingY = false;
  engine::Vec2 m_startPos, m_offsetPos;  // screen points: where the touch began, the last scroll step
  engine::Vec2 m_accumlatedDelta;        // momentum: smoothed finger travel per step, pixels
  int m_originFingerId = 0;
  bool m_isOnGUI = false;
  engine::Vec2 _posTarget, posLast;
  engine::Vec2 currentVelocity;
  engine::Vec2 lookAheadPos, lookUpDownPos;

  // What the last shake asked for; nothing shakes the view yet.
  struct ShakeParams {
    float x = 0, y = 0, time = 0;
  };
  ShakeParams m_shakeParams;

  // Squared screen distance a finger must go from where it went down before the view moves (16 px).
  static constexpr float THRESHOLD_DRAG = 256;
  static constexpr float RATIO_DIVIDE_SCREEN = 1;
  static constexpr float kCameraZ = -500;

  // ---- set-up ----
  // The map centred on the origin, with the current padding and momentum setting.
  void ResetMapInfo(float widthMap, float heightMap, engine::Vec2 startPos);
  void ResetMapInfo(engine::Vec2 mapCenter, float widthMap, float heightMap, float paddingPix,
                    float sensibilityScrollMomentum0_1, engine::Vec2 startPos);
  void SetTargetPos(engine::Vec2 pos) { _posTarget = pos; }
  void SetIsFollowingTarget(bool isFollowingTarget) { m_isFollowingTarget = isFollowingTarget; }

  // Only while nobody touches the view and following is not held back.
  void ShakeCamera_weak();
  void ShakeCamera_normal();
  void ShakeCamera_strong();
  void ShakeCamera(float strength, float t);

  void Update() override;

  // ---- the steps, public for the tests ----
  void Initialize();
  void Reset_XY();
  void Reset_MinMaxXY();
  // A world point, held within the map; the camera's depth becomes kCameraZ.
  void SetCameraPosition(engine::Vec2 newPos);
  engine::Vec2 GetLogicPos() const;
  // A logical point, written as it is: the callers keep it within the map. One that is not a
  // number is refused.
  void SetLogicPos(engine::Vec2 newPos);
  bool IsTouchStart() const;
  bool IsTouchEnd() const;
  void ClickBegin(engine::Vec2 inputVec);
  void ClickMove(engine::Vec2 inputVec);
  void ClickEnd(engine::Vec2 inputVec);
  void ScrollCamera_Start();
  void ScrollCamera_Move(engine::Vec2 delta);
  void ScrollCamera_End();
  // Whether a finger holds or drags the view.
  bool IsMovingCameraForControll() const { return m_isTouching || m_isScrolling; }

 private:
  void FollowTarget();
  void HandleFirstTouch();
  // The momentum, then the glide back into the visible area, of one axis; true when it moved.
  bool SettleAxis(float& p, float& accumulated, bool& autoScrolling, bool& adjusting, float hardMax,
                  float visibleMax) const;
  void SizeCamera(engine::Object& on) const;
  engine::Routine AllowFollowTarget();
  uint64_t allowFollowRoutine_ = 0;
};

}  // namespace zoravel
