/*
 * Keeps a scrolling view inside a bounded map. ResetMapInfo has to succeed first, because Update
 * does nothing until m_isValidate is set; it derives the zoom, the hard bounds and the smaller
 * visible bounds. Each frame then follows the target if nothing holds the view, leaves interface
 * touches alone, handles the first touch, and runs momentum or the glide back on each axis. Moves
 * across the map are written by SetLogicPos, which does not clamp, so the bounds are applied
 * before it.
 */
#include "game/camera/drag_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/math/smoothing.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/camera/drag_camera_math.h"

namespace zoravel {

using namespace engine;
using namespace drag_camera;

ZV_COMPONENT(DragCamera) {
  t.field("m_pixelsToUnit", &DragCamera::m_pixelsToUnit);
  t.field("m_widthMap", &DragCamera::m_widthMap);
  t.field("m_heightMap", &DragCamera::m_heightMap);
  t.field("m_paddingScrollPixel", &DragCamera::m_paddingScrollPixel);
  t.field("m_sensibilityScrollMomentum0_1", &DragCamera::m_sensibilityScrollMomentum0_1);
  t.field("m_mapCenter", &DragCamera::m_mapCenter);
  t.field("m_targetWidth", &DragCamera::m_targetWidth);
  t.field("m_isFollowingTarget", &DragCamera::m_isFollowingTarget);
  t.field("damping", &DragCamera::damping);
  t.field("lookAheadFactor", &DragCamera::lookAheadFactor);
  t.field("lookAheadReturnSpeed", &DragCamera::lookAheadReturnSpeed);
  t.field("lookAheadMoveThreshold", &DragCamera::lookAheadMoveThreshold);
  t.method("SetTargetPos", &DragCamera::SetTargetPos);
  t.method("SetIsFollowingTarget", &DragCamera::SetIsFollowingTarget);
  t.method("ShakeCamera_weak", &DragCamera::ShakeCamera_weak);
  t.method("ShakeCamera_normal", &DragCamera::ShakeCamera_normal);
  t.method("ShakeCamera_strong", &DragCamera::ShakeCamera_strong);
}

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Toward (0, 0) by at most `step`.
Vec2 TowardZero(Vec2 v, float step) {
  const float l = v.Length();
  // Covers the last partial step, so the vector ends at zero instead of flipping past it, and a
  // zero length is never divided by.
  if (l <= step || l <= 0) return {};
  // {3, 4} with a step of 1 has length 5 and is scaled by 4/5 to {2.4, 3.2}.
  return v * ((l - step) / l);
}

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
}  // namespace

// ---------------- set-up ----------------

void DragCamera::ResetMapInfo(float widthMap, float heightMap, Vec2 startPos) {
  ResetMapInfo({0, 0}, widthMap, heightMap, m_paddingScrollPixel, m_sensibilityScrollMomentum0_1, startPos);
}

void DragCamera::ResetMapInfo(Vec2 mapCenter, float widthMap, float heightMap, float paddingPix,
                              float sensibilityScrollMomentum0_1, Vec2 startPos) {
  // The comparisons are negated so that NaN is caught as well. This test only warns; the next one
  // returns before a field has changed, so a refused map leaves the old bounds whole.
  if (!(sensibilityScrollMomentum0_1 <= 1) || !(paddingPix >= 0) || !(sensibilityScrollMomentum0_1 >= 0))
    Log::Warn("Please Check parameters up properly.");
  if (!(widthMap > 0 && heightMap > 0 && std::isfinite(widthMap) && std::isfinite(heightMap)) || !Finite(mapCenter) ||
      !std::isfinite(paddingPix)) {
    Log::Warn("DragCamera on \"", object().name, "\": a map of ", widthMap, " x ", heightMap, " pixels centred on (",
              mapCenter.x, ", ", mapCenter.y, ") with a padding of ", paddingPix,
              " cannot be shown; the view keeps the map it had");
    return;
  }
  if (m_targetWidth <= 0) {
    Log::Warn("DragCamera on \"", object().name, "\": m_targetWidth is ", m_targetWidth, "; showing 960 pixels across");
    m_targetWidth = 960;
  }
  if (!Screen::HasArea())
    Log::Warn("DragCamera on \"", object().name, "\": the screen has no size yet; the view is sized for a 16:9 screen");
  // Skipped once m_isInited is set, so a later change of map keeps the current touch and scroll
  // state.
  if (!m_isInited) Initialize();
  m_mapCenter = mapCenter;
  m_widthMap = widthMap;
  m_heightMap = heightMap;
  m_paddingScrollPixel = paddingPix;
  m_sensibilityScrollMomentum0_1 = sensibilityScrollMomentum0_1;
  m_sensibilityScrollMomentum = MomentumDecayRate(sensibilityScrollMomentum0_1);
  m_targetHeight = TargetHeight(m_targetWidth, Screen::width, Screen::height);
  if (m_heightMap < static_cast<float>(m_targetHeight) || m_heightMap < 760) {
    // A low map: it fills the screen's height and gets no padding.
    m_targetHeight = Truncate(m_heightMap);
    // The height has to be set before this, because the width is worked out from it.
    m_targetWidth = TargetWidth(m_targetHeight, Screen::width, Screen::height);
    m_paddingScrollPixel = 0;
  }
  // The order counts from here: the zoom needs the final m_targetHeight, the bounds need both
  // target sizes, and startPos is clamped to those bounds. m_isValidate is raised after them, so
  // Update finds everything in place.
  SizeCamera(object());
  Reset_MinMaxXY();
  SetCameraPosition(startPos);
  m_isValidate = true;
  _posTarget = {0, 0};
}

void DragCamera::Initialize() {
  m_isTouching = m_isScrolling = m_isBanFollow = false;
  m_isAutoScrollingX = m_isAutoScrollingY = false;
  m_isAdjustingX = m_isAdjustingY = false;
  m_isInited = true;
  m_isValidate = false;
  m_targetHeight = TargetHeight(m_targetWidth, Screen::width, Screen::height);
  // The main camera may sit on another object; ResetMapInfo sizes the camera on this object
  // itself.
  if (Camera* main = Camera::main()) SizeCamera(main->object());
}

void DragCamera::SizeCamera(Object& on) const {
  Camera* cam = on.GetComponent<Camera>();
  if (!cam) return;
  float ppu = m_pixelsToUnit;
  if (!(ppu > 0) || !std::isfinite(ppu)) {
    Log::Warn("DragCamera on \"", object().name, "\": m_pixelsToUnit is ", ppu, "; sizing the view at 1");
    ppu = 1;
  }
  // orthographicSize is half the view's height in world units: 540 pixels at 1 pixel per unit give
  // 270.
  cam->orthographicSize = static_cast<float>(m_targetHeight) / ppu * 0.5f;
}

void DragCamera::Reset_XY() {
  const float w = static_cast<float>(m_targetWidth), h = static_cast<float>(m_targetHeight);
  const float pad = m_paddingScrollPixel;
  // Half of what the map has beyond the view: a map 2048 wide under a view of 960 gives 544. With
  // a padding of 40 the visible bound is (2048 - 80 - 960) / 2 = 504. A map smaller than the view
  // makes the value negative.
  m_maxX = (m_widthMap - w) * 0.5f;
  m_maxY = (m_heightMap - h) * 0.5f;
  m_visibleMaxX = static_cast<float>(RoundHalfEven((m_widthMap - 2 * pad - w) * 0.5f));
  // When the view is exactly as high as the map, subtracting the padding would give a negative
  // bound; leaving it out gives 0.
  m_visibleMaxY = m_heightMap != h ? static_cast<float>(RoundHalfEven((m_heightMap - 2 * pad - h) * 0.5f))
                                   : static_cast<float>(RoundHalfEven((m_heightMap - h) * 0.5f));
}

// The bounds are renewed first, then the present position is pulled into them, as it may lie
// outside the new map.
void DragCamera::Reset_MinMaxXY() {
  Reset_XY();
  const Vec2 p = GetLogicPos();
  SetLogicPos({ClampToBound(p.x, m_maxX), ClampToBound(p.y, m_maxY)});
}

// ---------------- positions ----------------

Vec2 DragCamera::GetLogicPos() const { return transform().position().xy() - m_mapCenter; }

void DragCamera::SetLogicPos(Vec2 newPos) {
  const Vec3 now = transform().position();
  const Vec2 old = now.xy() - m_mapCenter;
  // Whatever went wrong upstream, the view never goes to a place that is not a number.
  if (!std::isfinite(newPos.x)) newPos.x = old.x;
  // Each axis falls back by itself, so a bad x does not discard a good y.
  if (!std::isfinite(newPos.y)) newPos.y = old.y;
  transform().SetPosition({m_mapCenter.x + newPos.x, m_mapCenter.y + newPos.y, now.z});
}

void DragCamera::SetCameraPosition(Vec2 newPos) {
  const Vec2 logic = newPos - m_mapCenter;
  const Vec3 now = transform().position();
  // The depth is written first, because SetLogicPos reads z back from the transform and keeps it.
  transform().SetPosition({now.x, now.y, kCameraZ});
  SetLogicPos({ClampToBound(logic.x, m_maxX), ClampToBound(logic.y, m_maxY)});
}

// ---------------- every frame ----------------

void DragCamera::Update() {
  if (!m_isValidate) return;
  // Placed ahead of the interface test, so following goes on while a touch is held on a button.
  if (!m_isTouching && !m_isScrolling && !m_isBanFollow && m_isFollowingTarget) FollowTarget();
  // The touch belongs to the interface until it ends, even if it slides onto the map. Momentum and
  // the glide back pause meanwhile.
  if (m_isOnGUI) {
    if (IsTouchEnd()) m_isOnGUI = false;
    return;
  }
  if (IsTouchStart() && Input::touchCount() > 0 && EventSystem::IsPointerOverUI(Input::GetTouch(0).position)) {
    m_isOnGUI = true;
    return;
  }
  HandleFirstTouch();
  Vec2 p = GetLogicPos();
  const bool movedX = SettleAxis(p.x, m_accumlatedDelta.x, m_isAutoScrollingX, m_isAdjustingX, m_maxX, m_visibleMaxX);
  const bool movedY = SettleAxis(p.y, m_accumlatedDelta.y, m_isAutoScrollingY, m_isAdjustingY, m_maxY, m_visibleMaxY);
  if (movedX || movedY) SetLogicPos(p);
}

bool DragCamera::SettleAxis(float& p, float& accumulated, bool& autoScrolling, bool& adjusting, float hardMax,
                            float visibleMax) const {
  const float dt = Time::deltaTime;
  if (autoScrolling) {
    const float a = accumulated;
    // This frame only ends the scrolling; a glide back can begin on the next one.
    if (a == 0) {
      autoScrolling = false;
      return true;
    }
    // The rate is finite even for "no momentum at all", so the product is a number.
    const float fraction = std::clamp(dt * m_sensibilityScrollMomentum, 0.0f, 1.0f);
    // Momentum is finger travel, so it is subtracted from the position: with a = 10 and a fraction
    // of 0.1, 9 is kept and the view moves by -9. At 0.5 or less the remainder is dropped, which
    // ends the slow tail.
    const float next = std::fabs(a) > 0.5f ? a - a * fraction : 0.0f;
    const float d = p - next;
    // At an edge the momentum is spent.
    accumulated = (-hardMax < d && d < hardMax && std::isfinite(next)) ? next : 0.0f;
    p = ClampToBound(d, hardMax);
    return true;
  }
  if (m_isTouching || !adjusting) return false;
  const float v = RestingBound(visibleMax, hardMax);
  // Closes this share of the gap each frame, about a twelfth at 60 frames per second. The cap at 1
  // keeps a long frame from overshooting, and the snap within 0.1 ends an approach that would
  // otherwise only creep closer.
  const float t = std::clamp(dt * 5, 0.0f, 1.0f);
  if (p > v) {
    p += (v - p) * t;
    if (std::fabs(p - v) < 0.1f) p = v;
    return true;
  }
  if (p < -v) {
    p += (-v - p) * t;
    if (std::fabs(p + v) < 0.1f) p = -v;
    return true;
  }
  // Reached once p lies within the visible bounds, including the frame after a snap onto one of
  // them.
  adjusting = false;
  return false;
}

void DragCamera::FollowTarget() {
  const float dt = Time::deltaTime;
  const Vec2 d = _posTarget - posLast;
  // Past the threshold the look-ahead jumps to its full length; below it, the offset shrinks a
  // little each frame.
  if (std::fabs(d.x) > lookAheadMoveThreshold)
    lookAheadPos = {lookAheadFactor * Sign(d.x), 0};
  else
    lookAheadPos = TowardZero(lookAheadPos, lookAheadReturnSpeed * dt);
  if (std::fabs(d.y) > lookAheadMoveThreshold)
    lookUpDownPos = {0, lookAheadFactor * Sign(d.y)};
  else
    lookUpDownPos = TowardZero(lookUpDownPos, lookAheadReturnSpeed * dt);
  // The two offsets are separate vectors, so one can shrink while the other stays at full length.
  const Vec2 aim = _posTarget + lookAheadPos + lookUpDownPos;
  const Vec2 now = transform().position().xy();
  const Vec2 next{SmoothDamp(now.x, aim.x, currentVelocity.x, damping, dt, 10000),
                  SmoothDamp(now.y, aim.y, currentVelocity.y, damping, dt, 10000)};
  // Clamps the smoothed point, so a target near the edge does not pull the view off the map.
  SetCameraPosition(next);
  posLast = _posTarget;
}

// ---------------- shaking ----------------

void DragCamera::ShakeCamera_weak() {
  // A request made while the view is held is dropped, not queued for later.
  if (IsMovingCameraForControll() || m_isBanFollow) return;
  ShakeCamera(3, 0.6f);
}

void DragCamera::ShakeCamera_normal() {
  if (IsMovingCameraForControll() || m_isBanFollow) return;
  ShakeCamera(10, 0.6f);
}

void DragCamera::ShakeCamera_strong() {
  if (IsMovingCameraForControll() || m_isBanFollow) return;
  ShakeCamera(15, 1.6f);
}

// Both axes get the same strength, and a later request replaces an earlier one even if it is
// weaker.
void DragCamera::ShakeCamera(float strength, float t) { m_shakeParams = {strength, strength, t}; }

}  // namespace zoravel
