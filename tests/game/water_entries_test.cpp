// The sea's entry detection looks only at the segments under each piece of a body's shape, and
// stops looking at a segment once one side of one piece settles it. Here it is held against the
// plain rule: every piece against the splash box of every segment of the strip, every side cut to
// the box's width, over shapes, places and waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/polygon_split.h"
#include "game/world/body_outline.h"
#include "game/world/water_entries.h"
#include "game/world/water_surface.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec2;
using zoravel::BodyOutline;
using zoravel::WaterEntries;
using zoravel::WaterSurface;

// The lowest and highest y of a convex piece between x = a and x = b (false: none there), from
// every one of its sides.
bool HeightsBetween(const Vec2* p, int n, float a, float b, float& lo, float& hi) {
  lo = INFINITY;
  hi = -INFINITY;
  for (int k = 0; k < n; ++k) {
    const Vec2 u = p[k], v = p[(k + 1) % n];
    if (std::max(u.x, v.x) < a || std::min(u.x, v.x) > b) continue;
    if (u.x == v.x) {
      lo = std::min({lo, u.y, v.y});
      hi = std::max({hi, u.y, v.y});
      continue;
    }
    const float ta = (a - u.x) / (v.x - u.x), tb = (b - u.x) / (v.x - u.x);
    const float t0 = std::max(0.0f, std::min(ta, tb)), t1 = std::min(1.0f, std::max(ta, tb));
    if (t0 > t1) continue;
    const float y0 = u.y + (v.y - u.y) * t0, y1 = u.y + (v.y - u.y) * t1;
    lo = std::min({lo, y0, y1});
    hi = std::max({hi, y0, y1});
  }
  return lo <= hi;
}

// Whether a convex piece of `count` points (one: a circle), rounded by `radius`, is in the splash
// box of segment k.
bool InBox(const Vec2* p, int count, float radius, const WaterSurface& s, size_t k) {
  const float left = s.xpositions[k], right = s.xpositions[k] + s.meshWidth;
  const float bottom = s.ypositions[k] - WaterEntries::kBoxBelow, top = s.ypositions[k] + WaterEntries::kBoxAbove;
  const float grow = radius + BodyOutline::kSkin;
  if (count == 1) {
    const float dx = std::clamp(p[0].x, left, right) - p[0].x;
    const float dy = std::clamp(p[0].y, bottom, top) - p[0].y;
    return dx * dx + dy * dy < grow * grow;
  }
  float lo = 0, hi = 0;
  return HeightsBetween(p, count, left - grow, right + grow, lo, hi) && lo < top + grow && hi > bottom - grow;
}

// Every segment of the strip against every piece.
std::vector<long long> EverySegment(const BodyOutline& outline, const WaterSurface& s) {
  std::vector<long long> out;
  for (int i = 0; i < s.segmentCount(); ++i)
    for (const BodyOutline::Piece& piece : outline.pieces())
      if (InBox(outline.points().data() + piece.first, piece.count, piece.radius, s, static_cast<size_t>(i))) {
        out.push_back(s.firstNode + i);
        break;
      }
  return out;
}

enum class Shape { Box, TiltedBox, RoundedBox, Circle, Lion, Fork, MirroredFork, Edge };

void Give(engine::Object& o, Shape shape) {
  switch (shape) {
    case Shape::Box: o.AddComponent<engine::BoxCollider2D>()->size = {1.3f, 0.7f}; break;
    case Shape::TiltedBox:
      o.transform().SetRotation(engine::Quat::FromZ(33));
      o.AddComponent<engine::BoxCollider2D>()->size = {2.1f, 0.9f};
      break;
    case Shape::RoundedBox: {
      auto* box = o.AddComponent<engine::BoxCollider2D>();
      box->size = {0.3f, 0.3f};
      box->edgeRadius = 0.15f;
      break;
    }
    case Shape::Circle: o.AddComponent<engine::CircleCollider2D>()->radius = 0.8f; break;
    case Shape::Lion:  // one convex piece of eight points, as the animals have
      o.transform().SetRotation(engine::Quat::FromZ(-12));
      o.AddComponent<engine::PolygonCollider2D>()->points = {{-1.125f, -1.085f}, {0.615f, -1.085f}, {1.615f, -0.465f},
                                                             {1.795f, 0.335f},   {1.415f, 1.095f},  {0.215f, 1.035f},
                                                             {-0.885f, 0.495f},  {-1.385f, 0.075f}};
      break;
    case Shape::Fork:
    case Shape::MirroredFork:  // concave: cut into triangles that share segments
      if (shape == Shape::MirroredFork) o.transform().SetLocalScale({-1, 1, 1});
      o.AddComponent<engine::PolygonCollider2D>()->points = {{-0.56f, 0}, {-0.44f, 0}, {-0.44f, 0.3f}, {0.24f, 0.3f},
                                                             {0.24f, 0},  {0.36f, 0},  {0.36f, 0.5f},  {-0.56f, 0.5f}};
      break;
    case Shape::Edge: o.AddComponent<engine::EdgeCollider2D>()->points = {{-0.9f, -0.3f}, {0.1f, 0.4f}, {0.8f, -0.6f}}; break;
  }
}

class WaterEntriesTest : public testing_support::WorldTest {};

TEST_F(WaterEntriesTest, TheSegmentsUnderAShapeAreThoseEverySegmentWouldGive) {
  // A strip of 50 segments from x = -5 at rest at y = -3, then with waves on it, then moved along
  // the sea.
  struct Sea {
    const char* name;
    float wave;   // height of the waves
    int shifts;   // nodes the strip has moved to the right
  };
  const Sea seas[] = {{"at rest", 0, 0}, {"waves", 0.6f, 0}, {"moved", 0.3f, 7}};
  const Shape shapes[] = {Shape::Box,  Shape::TiltedBox,    Shape::RoundedBox, Shape::Circle,
                          Shape::Lion, Shape::Fork, Shape::MirroredFork, Shape::Edge};
  // Centres across the strip and past both of its ends, from over the boxes to under them, and
  // on the edges of segments.
  const float xs[] = {-6.2f, -5.3f, -5.0f, -4.9f, -2.45f, 0.0f, 0.1f, 1.37f, 3.8f, 4.95f, 5.6f};
  const float ys[] = {-0.9f, -1.9f, -2.4f, -2.76f, -3.0f, -3.6f, -4.25f, -4.7f, -5.6f};
  BodyOutline outline;
  std::vector<long long> covered;
  int compared = 0, nonEmpty = 0;
  for (const Sea& sea : seas) {
    WaterSurface s;
    s.Spawn(-5, 10, -3, -20);
    for (int k = 0; k < sea.shifts; ++k) s.MoveToRight();
    for (int i = 0; i < s.nodeCount(); ++i) s.ypositions[static_cast<size_t>(i)] += sea.wave * std::sin(0.7f * static_cast<float>(i));
    for (Shape shape : shapes)
      for (float x : xs)
        for (float y : ys) {
          SCOPED_TRACE(std::string(sea.name) + " shape " + std::to_string(static_cast<int>(shape)) + " at " +
                       std::to_string(x) + ", " + std::to_string(y));
          world().Reset();
          engine::Object* o = world().CreateObject("Body");
          o->transform().SetPosition({x, y, 0});
          Give(*o, shape);
          ASSERT_TRUE(outline.Read(*o->GetComponent<engine::Collider2D>()));
          WaterEntries::Covered(outline, s, covered);
          EXPECT_EQ(covered, EverySegment(outline, s));
          ++compared;
          nonEmpty += !covered.empty();
        }
  }
  // The table reaches both answers often.
  EXPECT_GT(nonEmpty, compared / 4);
  EXPECT_LT(nonEmpty, compared * 3 / 4);
}

TEST_F(WaterEntriesTest, ManyConvexShapesAtManyPosesCoverTheSegmentsEverySegmentWouldGive) {
  // Convex outlines of 3 to 8 corners round an ellipse, long and flat or tall and thin, turned,
  // scaled and mirrored, dropped over a wavy strip from above its boxes to under them, some wider
  // than many segments, some narrower than one.
  WaterSurface s;
  s.Spawn(-6, 12, -3, -20);
  for (int k = 0; k < 3; ++k) s.MoveToRight();
  for (int i = 0; i < s.nodeCount(); ++i)
    s.ypositions[static_cast<size_t>(i)] += 0.5f * std::sin(0.8f * static_cast<float>(i)) + 0.2f * std::sin(2.9f * static_cast<float>(i));
  uint32_t random = 12345;
  auto uniform = [&](float lo, float hi) {
    random = random * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(random >> 8) / static_cast<float>(1u << 24);
  };
  BodyOutline outline;
  std::vector<long long> covered;
  int compared = 0, nonEmpty = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int corners = 3 + trial % 6;
    std::vector<float> angles;
    for (int k = 0; k < corners; ++k) angles.push_back(uniform(0, 6.2831853f));
    std::sort(angles.begin(), angles.end());
    const float rx = uniform(0.05f, 2.5f), ry = uniform(0.05f, 1.2f);
    std::vector<Vec2> points;
    for (float t : angles) points.push_back({rx * std::cos(t), ry * std::sin(t)});
    // Corners too close to tell apart are not a shape the physics takes.
    bool distinct = true;
    for (int k = 0; k < corners; ++k) {
      const Vec2 d = points[static_cast<size_t>(k)] - points[static_cast<size_t>((k + 1) % corners)];
      distinct = distinct && d.x * d.x + d.y * d.y > 1e-4f;
    }
    if (!distinct) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    world().Reset();
    engine::Object* o = world().CreateObject("Body");
    o->transform().SetPosition({uniform(-7.5f, 7.5f), uniform(-5.5f, -0.8f), 0});
    o->transform().SetRotation(engine::Quat::FromZ(uniform(-180, 180)));
    o->transform().SetLocalScale({uniform(0.5f, 1.5f) * (trial % 3 == 0 ? -1.0f : 1.0f), uniform(0.5f, 1.5f), 1});
    o->AddComponent<engine::PolygonCollider2D>()->points = points;
    ASSERT_TRUE(outline.Read(*o->GetComponent<engine::Collider2D>()));
    WaterEntries::Covered(outline, s, covered);
    EXPECT_EQ(covered, EverySegment(outline, s));
    ++compared;
    nonEmpty += !covered.empty();
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(nonEmpty, compared / 4);
  EXPECT_LT(nonEmpty, compared * 9 / 10);
}

TEST_F(WaterEntriesTest, EachOfManyBodiesEntersOnlyTheSegmentsItWasNotInAtTheStepBefore) {
  // 40 boxes along a strip of 200 segments, bobbing in and out of the splash boxes and drifting,
  // looked at each step in another order: some twice, some not at all.
  WaterSurface s;
  s.Spawn(-20, 40, -3, -20);
  std::vector<engine::Collider2D*> bodies;
  for (int i = 0; i < 40; ++i) {
    engine::Object* o = world().CreateObject("Box" + std::to_string(i));
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = {0.7f, 0.5f};
    bodies.push_back(box);
  }
  struct Was {
    int step = -10;
    std::vector<long long> segments;
  };
  std::vector<Was> model(bodies.size());
  WaterEntries entries;
  BodyOutline outline;
  std::vector<long long> entered, covered, expected;
  uint32_t random = 12345;
  auto next = [&random](uint32_t n) {
    random = random * 1664525u + 1013904223u;
    return (random >> 8) % n;
  };
  int entries_seen = 0;
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    entries.BeginStep();
    for (size_t i = 0; i < bodies.size(); ++i) {
      const float fi = static_cast<float>(i);
      bodies[i]->transform().SetPosition({-19 + fi * 0.95f + 0.13f * static_cast<float>(step) * static_cast<float>(static_cast<int>(i % 3) - 1),
                                          -3 + 1.6f * std::sin(0.3f * static_cast<float>(step) + fi), 0});
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < bodies.size(); ++i)
      if (next(5) != 0) order.push_back(i);
    for (size_t k = 0; k < 8; ++k) order.push_back(next(static_cast<uint32_t>(bodies.size())));  // again
    for (size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[next(static_cast<uint32_t>(k))]);
    for (size_t i : order) {
      engine::Collider2D& c = *bodies[i];
      Was& was = model[i];
      EXPECT_EQ(entries.SeenInThisStep(c), was.step == step);
      WaterEntries::Motion still;
      still.centre = c.transform().position().xy();
      still.seconds = 0.02f;
      const bool looked = entries.See(c, false, still, s, entered);
      EXPECT_EQ(looked, was.step != step);
      if (!looked) {
        EXPECT_TRUE(entered.empty());
        continue;
      }
      ASSERT_TRUE(outline.Read(c));
      outline.Move(still.centre, 0, {0, 0});
      WaterEntries::Covered(outline, s, covered);
      expected.clear();
      const std::vector<long long> none;
      const std::vector<long long>& before = was.step == step - 1 ? was.segments : none;
      std::set_difference(covered.begin(), covered.end(), before.begin(), before.end(), std::back_inserter(expected));
      EXPECT_EQ(entered, expected) << "box " << i;
      entries_seen += !entered.empty();
      was.step = step;
      was.segments = covered;
    }
    size_t watched = 0;
    for (const Was& w : model) watched += w.step >= step - 1;
    EXPECT_EQ(entries.watched(), watched);
  }
  EXPECT_GT(entries_seen, 100);  // the boxes keep coming into new segments
}

TEST_F(WaterEntriesTest, EveryColliderIsLookedAtOncePerStepAndAnewAfterTheSeaIsMadeAgain) {
  // More colliders than the sea keeps lately seen ones, so that many share a place there, handed
  // over in two rounds per step, the second round in reverse.
  WaterSurface s;
  s.Spawn(-20, 40, -3, -20);
  std::vector<engine::Collider2D*> bodies;
  for (int i = 0; i < 150; ++i) {
    engine::Object* o = world().CreateObject("Box" + std::to_string(i));
    o->transform().SetPosition({-19.5f + 0.26f * static_cast<float>(i), -3, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = {0.2f, 0.4f};
    bodies.push_back(box);
  }
  WaterEntries entries;
  std::vector<long long> entered;
  auto look = [&](engine::Collider2D& c) {
    WaterEntries::Motion still;
    still.centre = c.transform().position().xy();
    still.seconds = 0.02f;
    return entries.See(c, false, still, s, entered);
  };
  auto round = [&](const char* when) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_FALSE(entries.SeenInThisStep(*bodies[i])) << "box " << i;
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_TRUE(look(*bodies[i])) << "box " << i;
    for (size_t i = bodies.size(); i-- > 0;) {
      EXPECT_TRUE(entries.SeenInThisStep(*bodies[i])) << "box " << i;
      EXPECT_FALSE(look(*bodies[i])) << "box " << i;
      EXPECT_TRUE(entered.empty());
    }
  };
  entries.BeginStep();
  round("a step");
  entries.Clear();
  round("the sea made again in the same step");
  EXPECT_EQ(entries.watched(), bodies.size());
  entries.BeginStep();
  round("the next step");
}

TEST_F(WaterEntriesTest, AConcaveShapeIsJoinedIntoFewerConvexPiecesOverTheGroundOfItsTriangles) {
  // The boat's hull (a deck with raised tips), the fork, and a comb of three teeth.
  struct Outline {
    const char* name;
    std::vector<Vec2> points;
    size_t pieces;  // what the joins come to
  };
  const Outline outlines[] = {
      {"hull",
       {{-2.86f, 0.21f}, {-2.56f, -0.05f}, {2.56f, -0.05f}, {2.94f, 0.31f}, {2.8f, -0.3f}, {2.66f, -0.65f},
        {1.7f, -1.17f}, {-1.7f, -1.17f}, {-2.64f, -0.65f}, {-2.8f, -0.3f}},
       3},
      {"fork", {{-0.56f, 0}, {-0.44f, 0}, {-0.44f, 0.3f}, {0.24f, 0.3f}, {0.24f, 0}, {0.36f, 0}, {0.36f, 0.5f}, {-0.56f, 0.5f}}, 3},
      {"comb",
       {{-1.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 0.6f}, {1.1f, 0.6f}, {0.9f, -0.1f}, {0.2f, 0.6f}, {-0.2f, 0.6f},
        {-0.9f, -0.1f}, {-1.1f, 0.6f}, {-1.5f, 0.6f}},
       0},
  };
  auto area = [](const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t k = 0; k < p.size(); ++k) {
      const Vec2 u = p[k], v = p[(k + 1) % p.size()];
      a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
  };
  WaterSurface s;
  s.Spawn(-5, 10, -3, -20);
  for (int i = 0; i < s.nodeCount(); ++i) s.ypositions[static_cast<size_t>(i)] += 0.4f * std::sin(0.9f * static_cast<float>(i));
  BodyOutline outline;
  std::vector<long long> covered;
  for (const Outline& o : outlines) {
    SCOPED_TRACE(o.name);
    const std::vector<std::vector<Vec2>> triangles = engine::SplitIntoConvex(o.points);
    const std::vector<std::vector<Vec2>> joined = BodyOutline::JoinConvex(triangles);
    ASSERT_GT(triangles.size(), 2u);
    if (o.pieces) {
      EXPECT_EQ(joined.size(), o.pieces);
    }
    EXPECT_LT(joined.size(), triangles.size());
    // Each piece convex, and together on the triangles' ground: the same area, every corner one
    // of the outline's.
    float joinedArea = 0, triangleArea = 0;
    for (const auto& piece : joined) {
      joinedArea += area(piece);
      float turn = 0;
      for (size_t k = 0; k < piece.size(); ++k) {
        const Vec2 a = piece[k], b = piece[(k + 1) % piece.size()], c = piece[(k + 2) % piece.size()];
        const float t = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        EXPECT_GE(t * turn, 0) << "a piece that turns both ways";
        if (t != 0) turn = t;
        EXPECT_NE(std::find(o.points.begin(), o.points.end(), a), o.points.end());
      }
    }
    for (const auto& t : triangles) triangleArea += area(t);
    EXPECT_NEAR(joinedArea, triangleArea, 1e-4f);
    // Over the sea, tilted, the segments of the joined pieces are those of the triangles.
    for (float x : {-4.7f, -1.3f, 0.05f, 2.6f, 4.4f})
      for (float y : {-1.4f, -2.2f, -2.9f, -3.5f, -4.3f})
        for (float degrees : {0.0f, 17.0f, -40.0f}) {
          SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y) + " turned " + std::to_string(degrees));
          world().Reset();
          engine::Object* body = world().CreateObject("Body");
          body->transform().SetPosition({x, y, 0});
          body->transform().SetRotation(engine::Quat::FromZ(degrees));
          auto* poly = body->AddComponent<engine::PolygonCollider2D>();
          poly->points = o.points;
          ASSERT_TRUE(outline.Read(*poly));
          EXPECT_EQ(outline.pieces().size(), joined.size());
          WaterEntries::Covered(outline, s, covered);
          std::vector<long long> expected;
          for (int i = 0; i < s.segmentCount(); ++i)
            for (const auto& t : triangles) {
              std::vector<Vec2> placed;
              for (Vec2 p : t) placed.push_back(body->transform().TransformPoint({p.x, p.y, 0}).xy());
              if (InBox(placed.data(), static_cast<int>(placed.size()), BodyOutline::kSkin, s, static_cast<size_t>(i))) {
                expected.push_back(s.firstNode + i);
                break;
              }
            }
          EXPECT_EQ(covered, expected);
        }
  }
}

TEST_F(WaterEntriesTest, AShapeReadAndMovedInOnePassLiesWhereReadingThenMovingPutsIt) {
  // Every kind of shape, turned, scaled and mirrored, at the top of the scene and under a turned
  // parent, moved back by a step's turn and shift; the one pass keeps each polygon's pieces while
  // its points and offset stay the same, so they are edited between the reads, and one outline
  // reads one collider after another.
  engine::Object* parent = world().CreateObject("Parent");
  parent->transform().SetPosition({0.7f, -1.9f, 0});
  parent->transform().SetRotation(engine::Quat::FromZ(-31));
  std::vector<engine::Collider2D*> colliders;
  const Shape shapes[] = {Shape::Box,  Shape::TiltedBox, Shape::RoundedBox,   Shape::Circle,
                          Shape::Lion, Shape::Fork,      Shape::MirroredFork, Shape::Edge};
  for (int under = 0; under < 2; ++under)
    for (Shape shape : shapes) {
      engine::Object* o = world().CreateObject("Body", under ? &parent->transform() : nullptr);
      o->transform().SetLocalPosition({1.3f, -2.2f, 0});
      Give(*o, shape);
      o->transform().SetLocalScale(o->transform().localScale() * 1.3f);
      colliders.push_back(o->GetComponent<engine::Collider2D>());
    }
  std::vector<BodyOutline> own(colliders.size());  // each kept for its collider
  BodyOutline shared, fresh;                        // one for all of them; one read and moved
  const Vec2 pivot{1.1f, -2.0f}, shift{-0.04f, 0.13f};
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < colliders.size(); ++i) {
      engine::Collider2D* c = colliders[i];
      SCOPED_TRACE("round " + std::to_string(round) + " " + c->object().name + " " + std::to_string(c->serial()));
      if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(c)) {
        if (round == 1) poly->points[2] = poly->points[2] * 1.2f;
        if (round == 2) poly->offset = {0.3f, -0.1f};
      }
      c->transform().SetLocalRotation(engine::Quat::FromZ(40.0f * static_cast<float>(round) - 25));
      const float radians = 0.07f * static_cast<float>(round + 1);
      ASSERT_TRUE(own[i].ReadMoved(*c, pivot, radians, shift));
      ASSERT_TRUE(shared.ReadMoved(*c, pivot, radians, shift));
      ASSERT_TRUE(fresh.Read(*c));
      fresh.Move(pivot, radians, shift);
      for (const BodyOutline* b : {&own[i], &shared}) {
        ASSERT_EQ(b->pieces().size(), fresh.pieces().size());
        for (size_t n = 0; n < fresh.pieces().size(); ++n) {
          EXPECT_EQ(b->pieces()[n].first, fresh.pieces()[n].first);
          EXPECT_EQ(b->pieces()[n].count, fresh.pieces()[n].count);
          EXPECT_FLOAT_EQ(b->pieces()[n].radius, fresh.pieces()[n].radius);
        }
        ASSERT_EQ(b->points().size(), fresh.points().size());
        for (size_t k = 0; k < fresh.points().size(); ++k) {
          EXPECT_NEAR(b->points()[k].x, fresh.points()[k].x, 1e-5f) << k;
          EXPECT_NEAR(b->points()[k].y, fresh.points()[k].y, 1e-5f) << k;
        }
      }
    }
  // A new world numbers its colliders from the start again: a circle may come where a box was.
  ASSERT_TRUE(shared.ReadMoved(*colliders.front(), pivot, 0.1f, shift));
  ASSERT_EQ(shared.points().size(), 4u);
  world().Reset();
  engine::Object* ball = world().CreateObject("Ball");
  ball->AddComponent<engine::CircleCollider2D>()->radius = 0.6f;
  ASSERT_TRUE(shared.ReadMoved(*ball->GetComponent<engine::Collider2D>(), pivot, 0.1f, shift));
  ASSERT_TRUE(fresh.Read(*ball->GetComponent<engine::Collider2D>()));
  fresh.Move(pivot, 0.1f, shift);
  ASSERT_EQ(shared.points().size(), 1u);
  EXPECT_NEAR(shared.points()[0].x, fresh.points()[0].x, 1e-5f);
  EXPECT_NEAR(shared.points()[0].y, fresh.points()[0].y, 1e-5f);
  EXPECT_FLOAT_EQ(shared.pieces()[0].radius, fresh.pieces()[0].radius);
}

TEST_F(WaterEntriesTest, AShapeIsPlacedExactlyAsItsTransformPlacesItsPoints) {
  // On an object at the top of the scene and on one under a turned, scaled parent: every corner
  // where TransformPoint puts it, to the last bit.
  engine::Object* parent = world().CreateObject("Parent");
  parent->transform().SetPosition({1.3f, -2.7f, 0});
  parent->transform().SetRotation(engine::Quat::FromZ(23));
  parent->transform().SetLocalScale({1.7f, -0.6f, 1});
  for (engine::Object* o : {world().CreateObject("Top"), world().CreateObject("Child", &parent->transform())}) {
    SCOPED_TRACE(o->name);
    o->transform().SetLocalPosition({-0.37f, 4.1f, 0.2f});
    o->transform().SetLocalRotation(engine::Quat::FromZ(-71));
    o->transform().SetLocalScale({0.9f, 1.3f, 1});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = {1.1f, 0.45f};
    box->offset = {0.2f, -0.05f};
    BodyOutline outline;
    ASSERT_TRUE(outline.Read(*box));
    const float hx = box->size.x / 2, hy = box->size.y / 2;
    const Vec2 corners[] = {box->offset + Vec2{-hx, -hy}, box->offset + Vec2{hx, -hy}, box->offset + Vec2{hx, hy},
                            box->offset + Vec2{-hx, hy}};
    ASSERT_EQ(outline.points().size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      const engine::Vec3 placed = o->transform().TransformPoint({corners[k].x, corners[k].y, 0});
      EXPECT_EQ(outline.points()[k].x, placed.x) << k;
      EXPECT_EQ(outline.points()[k].y, placed.y) << k;
    }
  }
}

}  // namespace
