// The drag camera over a pixel map, driven by scripted fingers: how it sizes the view on each screen
// shape, the 16 pixels a finger may wander before the view moves, the momentum after a release, the
// map's edges and the glide out of the padding strip, a finger taking over from another, maps
// narrower than the view, momentum settings out of range, and following a point when idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "game/camera/drag_camera.h"
#include "game/camera/drag_camera_controller.h"
#include "game/camera/drag_camera_math.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::DragCamera;
using zoravel::DragCameraController;

namespace {

// 1280 x 720 pixels: 960 x 540 map pixels in view, hard bounds ±544 x ±754, visible ±504 x ±714.
class DragCameraTest : public testing_support::WorldTest {
 protected:
  // The size has to be in place before the camera objects exist, because the bounds quoted above
  // follow from the 16:9 shape. No map is given here: each test calls ResetMapInfo or adds the
  // controller, so it can choose its own screen and start point first.
  void SetUp() override {
    WorldTest::SetUp();
    Screen::SetSize(1280, 720);
    camObject = world().CreateObject("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition({0, 0, -10});
    cam = camObject->AddComponent<Camera>();
    drag = camObject->AddComponent<DragCamera>();
  }
  Vec2 Logic() const { return drag->GetLogicPos(); }
  // The three finger helpers run one frame per event, so the drag camera sees every phase in a
  // frame of its own. When a helper returns, the view has already reacted to the event.
  static void Down(int finger, Vec2 at) {
    Input::FingerDown(finger, at);
    Frames(1);
  }
  static void Move(int finger, Vec2 to) {
    Input::FingerMove(finger, to);
    Frames(1);
  }
  static void Up(int finger, Vec2 at) {
    Input::FingerUp(finger, at);
    Frames(1);
  }
  // A finger that goes down at `from` and moves by `step` `steps` times, one step a frame; not lifted.
  static Vec2 Swipe(int finger, Vec2 from, Vec2 step, int steps) {
    // The first step only has to cross the threshold and does not move the view, so n steps of a
    // pixels shift it by (n - 1) x a. The returned point lets a test lift the finger where it is,
    // adding no movement on release.
    Down(finger, from);
    Vec2 at = from;
    for (int i = 0; i < steps; ++i) Move(finger, at = at + step);
    return at;
  }
  // Frames until the view is still; every position on the way is kept.
  std::vector<Vec2> Settle(int limit = 600) {
    // At least one frame always runs, so the path holds a position even when the view was still to
    // begin with. Momentum and the glide out of the padding have separate flags for each axis, and
    // the view counts as still only when all four are clear. Reaching the limit of 600 frames, ten
    // seconds, is not reported; the path simply ends there.
    std::vector<Vec2> path;
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      path.push_back(Logic());
      const bool busy = drag->m_isAutoScrollingX || drag->m_isAutoScrollingY || drag->m_isAdjustingX || drag->m_isAdjustingY;
      if (!busy) break;
    }
    return path;
  }
  Object* camObject = nullptr;
  Camera* cam = nullptr;
  DragCamera* drag = nullptr;
};

// ---- sizing the view ----

struct ScreenCase {
  int width, height;
  // Follows from the width: 960 x 1080 / 2400 = 432. A fraction is dropped to whole pixels, as
  // 443.08 becomes 443.
  int targetHeight;  // 960 map pixels across
};

class ViewOnScreen : public DragCameraTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ViewOnScreen, TheControllerShows960PixelsAcrossAndAsManyAsTheScreenShapeAllowsDown) {
  const ScreenCase& c = GetParam();
  // Replaces the size set in SetUp before the controller gets its first frame, which is when it
  // sets up the view.
  Screen::SetSize(c.width, c.height);
  camObject->AddComponent<DragCameraController>();
  Frames(1);
  ASSERT_TRUE(drag->m_isValidate);
  EXPECT_EQ(drag->m_targetWidth, 960);
  EXPECT_EQ(drag->m_targetHeight, c.targetHeight);
  // An orthographic size is half the view's height in world units, so one unit is one map pixel:
  // 540 down gives 270.
  EXPECT_FLOAT_EQ(cam->orthographicSize, c.targetHeight * 0.5f);
  EXPECT_FLOAT_EQ(drag->m_maxX, 544);
  EXPECT_FLOAT_EQ(drag->m_maxY, (2048 - c.targetHeight) * 0.5f);
  EXPECT_FLOAT_EQ(drag->m_visibleMaxX, 504);
  // The visible bound leaves out 40 pixels of padding on both sides and is rounded, while the hard
  // bound above keeps its half. For a height of 443 the hard bound is 802.5, but the visible one
  // is 762.5, which nearbyint takes to the even 762.
  EXPECT_FLOAT_EQ(drag->m_visibleMaxY, std::nearbyint((2048 - 80 - c.targetHeight) * 0.5f));
  const Vec3 p = camObject->transform().position();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // SetUp left the camera at z -10, so -500 shows that the set-up moves it in depth too.
  EXPECT_EQ(p.z, -500);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewOnScreen,
                         ::testing::Values(ScreenCase{1280, 720, 540},   // 16:9
                                           ScreenCase{2048, 1536, 720},  // 4:3
                                           ScreenCase{2400, 1080, 432},  // 20:9
                                           ScreenCase{1560, 720, 443},   // 13:6, 443.08
                                           ScreenCase{0, 0, 540},        // no screen yet: as 16:9
                                           ScreenCase{0, 720, 540}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

struct LowMapCase {
  int width, height;
  // Here the height is fixed at 700 and the width follows: 700 x 1280 / 720 = 1244.4, kept as
  // 1244. The 20:9 case gives 1555.6 and expects 1556, so the width is rounded to the nearest
  // pixel and not cut off.
  int targetWidth;  // 700 map pixels down
};

class LowMap : public DragCameraTest, public ::testing::WithParamInterface<LowMapCase> {};

TEST_P(LowMap, AMapSevenHundredHighFillsTheScreensHeightWithoutPadding) {
  const LowMapCase& c = GetParam();
  Screen::SetSize(c.width, c.height);
  // The start 300 above the middle cannot be kept: with all 700 rows in view there is no room up
  // or down, and y has to come back as 0.
  drag->ResetMapInfo(2048, 700, {0, 300});
  EXPECT_EQ(drag->m_targetHeight, 700);
  EXPECT_EQ(drag->m_targetWidth, c.targetWidth);
  EXPECT_FLOAT_EQ(drag->m_paddingScrollPixel, 0);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 350);
  EXPECT_FLOAT_EQ(drag->m_maxY, 0);
  EXPECT_FLOAT_EQ(drag->m_visibleMaxY, 0);
  // With the padding at 0 the sum has no 80 in it: (2048 - 1244) / 2 = 402. For the width of 933
  // the half in 557.5 goes to the even 558.
  EXPECT_FLOAT_EQ(drag->m_visibleMaxX, std::nearbyint((2048 - c.targetWidth) * 0.5f)) << "no padding left";
  EXPECT_FLOAT_EQ(Logic().y, 0) << "the start is held inside the map";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LowMap,
                         ::testing::Values(LowMapCase{1280, 720, 1244}, LowMapCase{2048, 1536, 933},
                                           LowMapCase{2400, 1080, 1556}),
                         [](const ::testing::TestParamInfo<LowMapCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// ---- the finger ----

TEST_F(DragCameraTest, AFingerThatWandersSixteenPixelsOrLessNeverMovesTheView) {
  drag->ResetMapInfo(2048, 2048, {0, 0});
  Down(0, {640, 360});
  // The distance counts from where the finger went down, not from the last frame: (656, 360) to
  // (640, 344) is a jump of 22.6 pixels, yet both points lie 16 from the start. The last point is
  // 11.3 off on both axes, 15.98 in a straight line, so adding the two axes up would wrongly start
  // a drag.
  for (Vec2 p : {Vec2{656, 360}, Vec2{640, 344}, Vec2{624, 360}, Vec2{640, 376}, Vec2{651.3f, 371.3f}}) {
    Move(0, p);
    EXPECT_FALSE(drag->m_isScrolling) << p.x << ", " << p.y;
  }
  Up(0, {640, 376});
  // Releasing a finger that never started a drag must leave no momentum behind, hence the exact
  // zeros.
  for (const Vec2 p : Settle()) {
    ASSERT_EQ(p.x, 0);
    ASSERT_EQ(p.y, 0);
  }

  // One pixel further starts the drag; from there on the view goes against the finger.
  Down(1, {640, 360});
  Move(1, {657, 360});
  EXPECT_TRUE(drag->m_isScrolling);
  EXPECT_EQ(Logic().x, 0) << "crossing the threshold moves nothing yet";
  // The drag is measured from the point where the threshold was crossed: 700 - 657 = 43. The view
  // moves one map pixel for each screen pixel, although 960 map pixels are spread over 1280 on the
  // screen.
  Move(1, {700, 360});
  EXPECT_FLOAT_EQ(Logic().x, -43);
}

TEST_F(DragCameraTest, ANewFirstFingerTakesTheDragOverThoughItsFirstFrameWasNotTheFirstTouch) {
  drag->ResetMapInfo(2048, 2048, {0, 0});
  const Vec2 first = Swipe(1, {800, 360}, {-20, 0}, 3);  // 20 px in: scrolling, then two steps
  const float afterFirst = Logic().x;
  EXPECT_FLOAT_EQ(afterFirst, 40);
  Down(2, {300, 300});  // a second finger is ignored
  // Both moves are far beyond 16 pixels, so the view would shift if the second finger were
  // listened to while the first is down.
  Move(2, {200, 250});
  Move(2, {100, 200});
  EXPECT_FLOAT_EQ(Logic().x, afterFirst);
  EXPECT_FLOAT_EQ(Logic().y, 0);
  // Lifting finger 1 starts the momentum in that same frame even though finger 2 is still down;
  // the takeover comes one frame later.
  Up(1, first);  // the view coasts on ...
  EXPECT_TRUE(drag->m_isAutoScrollingX);
  Frames(1);  // ... until finger 2, now the first touch, holds it: its began phase was long ago
  EXPECT_TRUE(drag->m_isTouching);
  EXPECT_FALSE(drag->m_isAutoScrollingX);
  EXPECT_EQ(drag->m_originFingerId, 2);
  // Read again instead of reusing afterFirst, since the view may have coasted a little before
  // finger 2 stopped it.
  const Vec2 held = Logic();
  Frames(5);
  EXPECT_EQ(Logic().x, held.x) << "held still under the new finger";
  // Finger 2 had wandered a long way while it was ignored. Its threshold counts from (100, 200),
  // where it was at the takeover, so these 30 pixels start the drag without moving the view, and
  // the next 60 pull it down by 60.
  Move(2, {100, 230});  // 30 px from where it took over: the drag starts
  Move(2, {100, 290});
  EXPECT_FLOAT_EQ(Logic().y, held.y - 60);
  EXPECT_FLOAT_EQ(Logic().x, held.x);
}

// ---- after the release ----

TEST_F(DragCameraTest, AtSixtyFramesASecondMomentumPointTwoShrinksByAboutNinePointSixPercentAFrame) {
  drag->ResetMapInfo(2048, 2048, {0, 0});
  const Vec2 end = Swipe(0, {900, 360}, {-30, 0}, 6);
  // The finger is lifted 30 pixels further on, so the release itself carries movement.
  Up(0, end + Vec2{-30, 0});
  // The first entry is the momentum left after the release frame. From then on momentum[i] and
  // steps[i - 1] belong to the same frame, which is what the comparisons below rely on.
  std::vector<float> momentum{drag->m_accumlatedDelta.x};
  float lastX = Logic().x;
  std::vector<float> steps;
  for (int i = 0; i < 200 && drag->m_isAutoScrollingX; ++i) {
    Frames(1);
    momentum.push_back(drag->m_accumlatedDelta.x);
    steps.push_back(Logic().x - lastX);
    lastX = Logic().x;
  }
  ASSERT_GT(momentum.size(), 20u);
  // The decay rate for 0.2 is 1 + 1.609 / 0.336 = 5.783 a second. A sixtieth of that, 0.0964, is
  // lost each frame, leaving 0.9036.
  const float expected = 1 - (1 - std::log(0.2f) / std::log(1.4f)) / 60;  // 0.9036
  size_t i = 1;
  for (; i < momentum.size() && momentum[i] != 0; ++i) {
    EXPECT_NEAR(momentum[i] / momentum[i - 1], expected, 1e-4f) << "frame " << i;
    // The momentum is shrunk first and then applied, so the step equals the new value and not the
    // one before it. The sign is opposite because the view goes against the finger.
    EXPECT_NEAR(steps[i - 1], -momentum[i], 1e-3f) << "the view goes on by what is left, frame " << i;
  }
  // i is now the index of the first zero. These two checks make sure that a zero was recorded at
  // all and that i - 2 below is a valid index.
  ASSERT_LT(i, momentum.size());
  ASSERT_GE(i, 2u);
  // The step that falls to half a pixel or less is still carried out; the frame after it sets the
  // momentum to zero.
  EXPECT_LE(std::fabs(momentum[i - 1]), 0.5f) << "it stops once at half a pixel or less";
  EXPECT_GT(std::fabs(momentum[i - 2]), 0.5f) << "and not before";
  EXPECT_FALSE(drag->m_isAutoScrollingX);
  // The finger alone accounts for at most 180: five steps of 30 after the crossing, and 30 at the
  // release.
  EXPECT_GT(Logic().x, 200) << "the release carried the view on";
}

TEST_F(DragCameraTest, AFlingCoastsToTheEdgeStopsThereAndGlidesBackOutOfThePaddingStrip) {
  drag->ResetMapInfo(2048, 2048, {0, 0});
  // Seven effective steps bring the view to about (420, 315), so the last 124 pixels to the edge
  // at 544 have to come from momentum.
  const Vec2 end = Swipe(0, {1200, 600}, {-60, -45}, 8);
  Up(0, end);
  bool reachedEdge = false, glided = false;
  float lastX = Logic().x;
  std::vector<Vec2> path = Settle();
  ASSERT_FALSE(path.empty());
  for (size_t i = 0; i < path.size(); ++i) {
    const Vec2 p = path[i];
    ASSERT_LE(std::fabs(p.x), 544) << "frame " << i;
    ASSERT_LE(std::fabs(p.y), 754) << "frame " << i;
    if (p.x == 544) reachedEdge = true;
    if (reachedEdge && p.x < 544) {
      if (!glided) {
        // From 544 to 504 are 40 pixels, and 5 / 60 of that is 3.33, so the first step ends at
        // 540.67.
        EXPECT_NEAR(p.x, 544 - 40 * 5.0f / 60, 1e-3f) << "the first glide step: 5 x frame time of the way";
      }
      glided = true;
      // The glide may neither overshoot the visible bound nor turn back towards the edge.
      EXPECT_GE(p.x, 504);
      EXPECT_LE(p.x, lastX);
    }
    lastX = p.x;
  }
  EXPECT_TRUE(reachedEdge);
  EXPECT_TRUE(glided);
  // A glide that takes a share of the remaining way each frame would only creep closer, so the
  // exact value shows the final snap.
  EXPECT_EQ(Logic().x, 504) << "snapped onto the visible bound";
  EXPECT_GT(Logic().y, 300) << "the finger went down the screen: the view went up the map";
  EXPECT_LE(Logic().y, 714);
}

// ---- maps narrower than the view ----

struct NarrowCase {
  float width;
  const char* what;
};

class NarrowMap : public DragCameraTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowMap, IsHeldInTheMiddleAcrossWhileStillDraggingUpAndDown) {
  const NarrowCase& c = GetParam();
  // Widths 600 and 960 leave no room, and the negative value for 600 has to count as 0. Width 1000
  // leaves 20 either way, so the start at 150 is pulled back to 20.
  const float across = std::max(0.0f, (c.width - 960) * 0.5f);  // how far the view may go either way
  drag->ResetMapInfo(c.width, 2048, {150, 0});
  EXPECT_EQ(Logic().x, across) << c.what << ": the start is held inside";
  const Vec2 end = Swipe(0, {1000, 200}, {-80, 40}, 6);
  // The finger pushes on sideways after the swipe, to 160 pixels beyond its end, so a view that
  // was not held across would run off the map.
  for (int i = 0; i < 3; ++i) Move(0, end + Vec2{-80.0f * static_cast<float>(i), 0});
  EXPECT_LE(std::fabs(Logic().x), across) << c.what;
  Up(0, end);
  const std::vector<Vec2> path = Settle();
  for (const Vec2 p : path) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
    ASSERT_LE(std::fabs(p.x), across) << c.what;
  }
  // For width 1000 the view may sit up to 20 off while dragged, but with padding the visible range
  // would be (1000 - 80 - 960) / 2 = -20. A range below zero has to settle in the middle, not on
  // either bound.
  EXPECT_EQ(Logic().x, 0) << c.what << ": at rest it shows the map's middle";
  EXPECT_LT(Logic().y, -100) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowMap,
                         ::testing::Values(NarrowCase{600, "narrower than the view"},
                                           NarrowCase{960, "as wide as the view"},
                                           NarrowCase{1000, "wider than the view, narrower than view and padding"}),
                         [](const ::testing::TestParamInfo<NarrowCase>& info) { return "Case" + std::to_string(info.index); });

// ---- momentum settings ----

struct MomentumCase {
  float setting;
  bool warns;
  bool coasts;  // the view goes on after the release
};

class MomentumSetting : public DragCameraTest, public ::testing::WithParamInterface<MomentumCase> {};

TEST_P(MomentumSetting, OutOfRangeIsReportedAndUsedButTheViewStaysANumberInsideTheMap) {
  const MomentumCase& c = GetParam();
  // The capture has to exist before ResetMapInfo, as the warning is written during that call.
  LogCapture log;
  drag->ResetMapInfo({0, 0}, 2048, 2048, 40, c.setting, {0, 0});
  EXPECT_EQ(log.Contains("Please Check parameters up properly."), c.warns) << c.setting;
  // NaN is not equal to itself, so an ordinary comparison would fail even when the value was
  // stored unchanged.
  if (std::isnan(c.setting))
    EXPECT_TRUE(std::isnan(drag->m_sensibilityScrollMomentum0_1)) << "used as given";
  else
    EXPECT_EQ(drag->m_sensibilityScrollMomentum0_1, c.setting) << "used as given";
  const Vec2 end = Swipe(0, {900, 360}, {-25, -10}, 5);
  Up(0, end);
  // Taken after the release frame. The view is then near (100, 40), well inside the visible
  // bounds, so no glide can move it and any further motion is momentum.
  const Vec2 released = Logic();
  const std::vector<Vec2> path = Settle();
  for (const Vec2 p : path) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.setting;
    ASSERT_LE(std::fabs(p.x), 544);
    ASSERT_LE(std::fabs(p.y), 754);
  }
  if (c.coasts) {
    EXPECT_GT(Logic().x, released.x + 10) << c.setting;
  } else {
    EXPECT_EQ(Logic().x, released.x) << c.setting;
    EXPECT_EQ(Logic().y, released.y) << c.setting;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, MomentumSetting,
                         ::testing::Values(MomentumCase{-0.5f, true, false}, MomentumCase{0, false, false},
                                           MomentumCase{0.5f, false, true}, MomentumCase{1, false, true},
                                           MomentumCase{1.5f, true, true},
                                           MomentumCase{std::numeric_limits<float>::quiet_NaN(), true, false}),
                         [](const ::testing::TestParamInfo<MomentumCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DragCameraMath, MomentumDecayRatesFromTheSetting) {
  using zoravel::drag_camera::MomentumDecayRate;
  // The rate is 1 - ln(setting) / ln(1.4): for 0.5 that is 1 + 0.693 / 0.336 = 3.060, and for 1
  // the logarithm is 0 and leaves 1.
  EXPECT_NEAR(MomentumDecayRate(0.2f), 5.783f, 1e-3f);
  EXPECT_NEAR(MomentumDecayRate(0.5f), 3.060f, 1e-3f);
  EXPECT_FLOAT_EQ(MomentumDecayRate(1), 1);
  // The logarithm gives no usable number for these settings, so they share one answer: the largest
  // finite float.
  for (float none : {0.0f, -0.5f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    const float r = MomentumDecayRate(none);
    EXPECT_EQ(r, std::numeric_limits<float>::max()) << none;
    EXPECT_EQ(std::clamp(r * (1.0f / 60), 0.0f, 1.0f), 1) << "stops in one frame: " << none;
    // Infinity would stop the view in one frame as well, but infinity times 0 is NaN, which would
    // spread into the position.
    EXPECT_EQ(r * 0.0f, 0) << "a number even for a frame of no time";
  }
}

// ---- bad maps ----

TEST_F(DragCameraTest, AMapWithoutASizeIsReportedAndTheViewKeepsTheMapItHad) {
  // The start differs from the (0, 0) in the rejected calls, so x staying at 100 shows that not
  // even their start point is taken over.
  drag->ResetMapInfo(2048, 2048, {100, 100});
  for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    // A new capture for each value, so the two warnings counted below come from this value's two
    // calls, one bad width and one bad height.
    LogCapture log;
    drag->ResetMapInfo(bad, 2048, {0, 0});
    drag->ResetMapInfo(2048, bad, {0, 0});
    EXPECT_GE(log.Count(LogLevel::Warning), 2) << bad;
    EXPECT_FLOAT_EQ(drag->m_maxX, 544) << bad;
    EXPECT_FLOAT_EQ(drag->m_maxY, 754) << bad;
    EXPECT_FLOAT_EQ(cam->orthographicSize, 270) << bad;
    EXPECT_EQ(Logic().x, 100) << bad;
  }
}

// ---- following ----

TEST_F(DragCameraTest, FollowingWaitsThreeSecondsAfterARelease) {
  drag->ResetMapInfo(2048, 2048, {0, 0});
  drag->SetIsFollowingTarget(true);
  drag->SetTargetPos({300, 200});
  Frames(480);  // the look-ahead of 3 has shrunk back after 6 s
  EXPECT_NEAR(Logic().x, 300, 0.5f);
  EXPECT_NEAR(Logic().y, 200, 0.5f);

  // Nine effective steps of 40 drag the view from 300 to about -60, clearly away from the followed
  // point.
  const Vec2 end = Swipe(0, {640, 360}, {40, 0}, 10);
  EXPECT_TRUE(drag->m_isBanFollow);
  Up(0, end);
  Frames(100);  // momentum and glide are over; following is still held back
  const Vec2 rest = Logic();
  EXPECT_LT(rest.x, 0);
  // With the frame inside Up this makes 161 frames, 2.68 seconds. The 30 after it bring the total
  // to 191, or 3.18 seconds, just past the three-second wait.
  Frames(60);
  EXPECT_EQ(Logic().x, rest.x) << "2.7 s after the release";
  Frames(30);
  EXPECT_FALSE(drag->m_isBanFollow);
  Frames(240);
  // The tolerance is wider than the 0.5 used above because following has run for only about four
  // seconds, less than the look-ahead needs to shrink back.
  EXPECT_NEAR(Logic().x, 300, 4) << "following again";

  // A shake only notes what it would do, and nothing at all while a finger holds the view.
  const Vec2 before = Logic();
  drag->ShakeCamera_strong();
  Frames(1);
  EXPECT_FLOAT_EQ(drag->m_shakeParams.x, 15);
  EXPECT_FLOAT_EQ(drag->m_shakeParams.time, 1.6f);
  EXPECT_NEAR(Logic().x, before.x, 0.5f);
  Down(1, {640, 360});
  drag->ShakeCamera_weak();
  EXPECT_FLOAT_EQ(drag->m_shakeParams.x, 15);
  Up(1, {640, 360});
}

}  // namespace
