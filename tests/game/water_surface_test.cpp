// The spring sea: sizes, splashes, waves and following the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/world/water_surface.h"

using zoravel::WaterSurface;

namespace {

WaterSurface Strip(float left, float width) {
  WaterSurface w;
  w.Spawn(left, width, -3, -20);
  return w;
}

TEST(WaterSurfaceTest, SizesRoundHalvesToEven) {
  struct Case {
    float width;
    int segments;
  };
  for (Case c : {Case{20.5f, 100}, Case{21.5f, 110}, Case{20.4f, 100}, Case{0.4f, 0}, Case{-3, 0}}) {
    WaterSurface w = Strip(0, c.width);
    EXPECT_EQ(w.segmentCount(), c.segments) << c.width;
    if (c.segments) {
      EXPECT_FLOAT_EQ(w.meshWidth, c.width / c.segments);
      EXPECT_NEAR(w.xpositions.back(), c.width, 1e-3);
      EXPECT_FLOAT_EQ(w.ypositions[5], -3);
    }
  }
}

TEST(WaterSurfaceTest, PushesAreDroppedNotClampedAndOutsideIsIgnored) {
  WaterSurface w = Strip(0, 20);
  int i = w.NodeIndexAt(10);
  struct Case {
    float start, push, expect;
  };
  for (Case c : {Case{0.35f, 0.1f, 0.35f}, Case{0.35f, -0.1f, 0.25f}, Case{0, -0.39f, -0.39f}, Case{0, 0.4f, 0}, Case{0.2f, 0, 0.2f}}) {
    w.velocities[static_cast<size_t>(i)] = c.start;
    w.waveSplashed = false;
    EXPECT_TRUE(w.Push(10, c.push));
    EXPECT_FLOAT_EQ(w.velocities[static_cast<size_t>(i)], c.expect) << c.start << " + " << c.push;
    EXPECT_TRUE(w.waveSplashed);
  }
  w.waveSplashed = false;
  EXPECT_FALSE(w.Push(-1, -0.1f));
  EXPECT_TRUE(w.waveSplashed) << "a splash outside still counts as a splash";
  EXPECT_EQ(w.NodeIndexAt(std::numeric_limits<float>::quiet_NaN()), -1);
}

TEST(WaterSurfaceTest, WaveRunsAreCentredHalfARunLeft) {
  WaterSurface w = Strip(0, 20);  // N = 101
  ASSERT_EQ(w.nodeCount(), 101);
  struct Case {
    int count, start, length;
  };
  for (Case c : {Case{20, 30, 20}, Case{7, 44, 6}, Case{6, 44, 6}, Case{29, 22, 28}}) {
    auto run = w.WaveRun(c.count);
    EXPECT_EQ(run.start, c.start) << c.count;
    EXPECT_EQ(run.length, c.length) << c.count;
  }
  WaterSurface narrow = Strip(0, 4);  // N = 21: a run of 20 would start at -9
  auto run = narrow.WaveRun(20);
  EXPECT_GE(run.start, 0);
  EXPECT_LE(run.start + run.length, narrow.nodeCount());
}

TEST(WaterSurfaceTest, FollowingTheCameraShiftsNodesAndKeepsTheLength) {
  WaterSurface w = Strip(0, 20);
  w.ypositions[0] = -2.5f;
  w.MoveToRange(0.4f);
  EXPECT_FLOAT_EQ(w.xpositions[0], 0) << "a lag of 0.5 or less is left alone";
  w.MoveToRange(7.3f);
  EXPECT_GE(w.xpositions[0], 7.3f - 1e-4f);
  EXPECT_LT(w.xpositions[0], 7.3f + w.meshWidth);
  EXPECT_EQ(w.nodeCount(), 101);
  EXPECT_NEAR(w.xpositions.back() - w.xpositions.front(), 20, 1e-3);
  w.MoveToRange(-3);
  EXPECT_LE(w.xpositions[0], -3 + 1e-4f);
  EXPECT_FLOAT_EQ(w.ypositions[0], w.ypositions[1]) << "a new left node starts as its neighbour";
  // A camera without a measurable view gives an infinite bound: nothing moves, nothing hangs.
  float before = w.xpositions[0];
  w.MoveToRange(-std::numeric_limits<float>::infinity());
  w.MoveToRange(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(w.xpositions[0], before);
}

// A camera put far away (a damaged saved picture) moves the strip at once, and never hangs even where
// adding a segment's width to a float no longer changes it.
TEST(WaterSurfaceTest, AFarMoveLaysTheStripAtOnceAndKeepsItsEdge) {
  for (float target : {1e30f, -1e30f, 3.0e38f, 123456.7f, -98765.4f, 25.0f, -25.0f}) {
    SCOPED_TRACE(target);
    WaterSurface w = Strip(0, 20);
    w.ypositions.front() = -2.5f;
    w.ypositions.back() = 1.5f;
    w.MoveToRange(target);
    EXPECT_EQ(w.nodeCount(), 101);
    EXPECT_TRUE(std::isfinite(w.xpositions.front()) && std::isfinite(w.xpositions.back()));
    EXPECT_NEAR(w.xpositions[0], target, std::max(w.meshWidth, std::fabs(target) * 1e-6f));
    const float edge = target > 0 ? 1.5f : -2.5f;  // the node the strip moved towards
    for (float y : w.ypositions) EXPECT_FLOAT_EQ(y, edge);
  }
  // A move shorter than the strip still shifts node by node: the far edge keeps its heights.
  WaterSurface w = Strip(0, 20);
  w.ypositions.back() = 1.5f;
  w.MoveToRange(10);
  EXPECT_FLOAT_EQ(w.ypositions.back(), 1.5f);
  EXPECT_NEAR(w.xpositions[0], 10, w.meshWidth);
}

TEST(WaterSurfaceTest, ASplashRipplesOutwardsAndSettles) {
  WaterSurface w = Strip(0, 20);
  w.Push(10, -0.3f);
  int mid = w.NodeIndexAt(10);
  std::vector<float> line;
  w.Step(nullptr, nullptr, &line);
  EXPECT_LT(line[static_cast<size_t>(mid)], -3) << "the line shows the spring step";
  for (int i = 0; i < 10; ++i) w.Step(nullptr, nullptr);
  EXPECT_LT(w.ypositions[static_cast<size_t>(mid + 5)], -3 + 1e-3f) << "the wave has spread";
  for (int i = 0; i < 3000; ++i) w.Step(nullptr, nullptr);
  for (float y : w.ypositions) EXPECT_NEAR(y, -3, 1e-3);
  // An isolated strip has free ends: node 0 only exchanges with node 1.
  WaterSurface a = Strip(0, 4), b = Strip(4, 4);
  a.ypositions.back() = -2;
  b.ypositions.front() = -4;
  a.Step(nullptr, &b);
  EXPECT_FLOAT_EQ(a.ypositions.back(), b.ypositions.front()) << "joined waters share their seam";
}


// The step as the springs are written down: for every node the pull of each neighbour from the
// heights before the pass, kept in two rows, then added from the left first. The game's step must
// come out the same to the last bit, seams with the neighbours included.
void StepAsWritten(WaterSurface& w, WaterSurface* l, WaterSurface* r, std::vector<float>& line) {
  auto join = [&] {
    if (l) WaterSurface::setAverage(l->ypositions, w.ypositions), WaterSurface::setAverage(l->velocities, w.velocities),
        WaterSurface::setAverage(l->accelerations, w.accelerations);
    if (r) WaterSurface::setAverage(w.ypositions, r->ypositions), WaterSurface::setAverage(w.velocities, r->velocities),
        WaterSurface::setAverage(w.accelerations, r->accelerations);
  };
  const size_t N = w.ypositions.size();
  auto& y = w.ypositions;
  auto& v = w.velocities;
  join();
  for (size_t k = 0; k < N; ++k) {
    const float a = -(WaterSurface::springconstant * (y[k] - w.baseheight) + WaterSurface::damping * v[k]);
    y[k] += v[k];
    v[k] += a;
    w.accelerations[k] = a;
  }
  line = y;
  std::vector<float> left(N, 0.0f), right(N, 0.0f);
  for (int pass = 0; pass < WaterSurface::spreadPasses; ++pass) {
    for (size_t k = 0; k < N; ++k) {
      if (k > 0) left[k] = WaterSurface::spread * (y[k] - y[k - 1]), v[k - 1] += left[k];
      if (k + 1 < N) right[k] = WaterSurface::spread * (y[k] - y[k + 1]), v[k + 1] += right[k];
    }
    for (size_t k = 0; k < N; ++k) {
      if (k > 0) y[k - 1] += left[k];
      if (k + 1 < N) y[k + 1] += right[k];
    }
    join();
  }
}

TEST(WaterSurfaceTest, TheStepIsTheSpringsAsWrittenToTheLastBit) {
  struct Case {
    const char* name;
    float width;       // of each strip (5 segments a unit)
    bool neighbours;   // a strip on either side
  };
  for (Case c : {Case{"one", 12, false}, Case{"joined", 8, true}, Case{"short", 1, false}, Case{"short joined", 1, true}}) {
    SCOPED_TRACE(c.name);
    WaterSurface game[3] = {Strip(-c.width, c.width), Strip(0, c.width), Strip(c.width, c.width)};
    WaterSurface written[3] = {game[0], game[1], game[2]};
    std::vector<float> gameLine, writtenLine;
    for (int frame = 0; frame < 300; ++frame) {
      if (frame % 37 == 0)  // splashes here and there, some on the seams
        for (WaterSurface* s : {game, written}) {
          s[1].Push(c.width * static_cast<float>(frame % 5) / 4, -0.3f + 0.01f * static_cast<float>(frame % 7));
          s[0].Push(-c.width / 3, 0.2f);
        }
      for (int k = 0; k < 3; ++k) {
        if (!c.neighbours && k != 1) continue;
        WaterSurface* gl = c.neighbours && k > 0 ? &game[k - 1] : nullptr;
        WaterSurface* gr = c.neighbours && k < 2 ? &game[k + 1] : nullptr;
        WaterSurface* wl = c.neighbours && k > 0 ? &written[k - 1] : nullptr;
        WaterSurface* wr = c.neighbours && k < 2 ? &written[k + 1] : nullptr;
        game[k].Step(gl, gr, &gameLine);
        StepAsWritten(written[k], wl, wr, writtenLine);
        ASSERT_EQ(gameLine, writtenLine) << "frame " << frame << " strip " << k;
      }
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(game[k].ypositions, written[k].ypositions) << "frame " << frame << " strip " << k;
        ASSERT_EQ(game[k].velocities, written[k].velocities) << "frame " << frame << " strip " << k;
        ASSERT_EQ(game[k].accelerations, written[k].accelerations) << "frame " << frame << " strip " << k;
      }
    }
    EXPECT_NE(game[1].ypositions[1], -3.0f) << "the sea moved";
  }
}

}  // namespace
