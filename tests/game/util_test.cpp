// The scene-graph helpers' edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "game/util/array_extensions.h"
#include "game/util/camera_extensions.h"
#include "game/util/component_extensions.h"
#include "game/util/hierarchy_extensions.h"
#include "game/util/int_util.h"
#include "game/util/scene_object_extensions.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

class UtilTest : public testing_support::WorldTest {};

TEST_F(UtilTest, ArrayShiftsAndEnds) {
  using A = ArrayExtensionMethods;
  struct Case {
    std::vector<int> in, left, right;
  };
  // A shift moves every element by one place and keeps the length, so the value at the open end
  // stands twice: {1, 2, 3} to the left gives {2, 3, 3}. One element stays as it is, and an empty
  // array stays empty.
  const Case cases[] = {
      {{1, 2, 3}, {2, 3, 3}, {1, 1, 2}},
      {{7}, {7}, {7}},
      {{}, {}, {}},
      {{4, 5}, {5, 5}, {4, 4}},
  };
  for (const auto& c : cases) {
    // Each shift gets its own copy, so neither can affect the other's result or the input that
    // first and last read.
    auto l = c.in, r = c.in;
    EXPECT_EQ(A::ShiftToLeft(l), c.left);
    EXPECT_EQ(A::ShiftToRight(r), c.right);
    EXPECT_EQ(A::first(c.in), c.in.empty() ? std::nullopt : std::optional<int>(c.in.front()));
    EXPECT_EQ(A::last(c.in), c.in.empty() ? std::nullopt : std::optional<int>(c.in.back()));
  }
}

TEST_F(UtilTest, ModWrapsNegativesAndRefusesNonPositiveModulus) {
  struct Case {
    int x, m, expect;
  };
  // The result lies in 0 to m - 1, also for a negative x: -7 % 3 is -1 in C++, and adding 3 gives
  // 2. A modulus of zero or less gives 0 and no division by zero.
  const Case cases[] = {{7, 3, 1}, {-7, 3, 2}, {-1, 5, 4}, {0, 4, 0}, {5, 5, 0}, {3, 0, 0}, {3, -2, 0}};
  for (const auto& c : cases) EXPECT_EQ(IntUtil::Mod(c.x, c.m), c.expect) << c.x << " mod " << c.m;
}

TEST_F(UtilTest, OrthographicBoundsUseTheScreenAspect) {
  auto* cam = world().CreateObject("cam")->AddComponent<engine::Camera>();
  cam->transform().SetPosition({4, 0, -10});
  cam->orthographicSize = 5;
  struct Case {
    int w, h;
    float halfWidth;
  };
  // Half the width is the orthographic size times width over height: 5 * 1920 / 1080 = 8.888889. A
  // screen of no height gives a width of 0 instead of a division by zero.
  const Case cases[] = {{1920, 1080, 8.888889f}, {1024, 768, 6.6666665f}, {0, 0, 0.0f}, {1280, 0, 0.0f}};
  for (const auto& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    engine::Bounds b = CameraExtensions::OrthographicBounds(*cam);
    EXPECT_NEAR(b.extents.x, c.halfWidth, 1e-5) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.extents.y, 5);
    EXPECT_FLOAT_EQ(b.extents.z, 0);
    // The centre is the camera's position with its z, though the box has no depth.
    EXPECT_EQ(b.center, (Vec3{4, 0, -10}));
  }
}

TEST_F(UtilTest, TagSearchIsPostOrder) {
  engine::Object* root = world().CreateObject("eyes");
  root->tag = "Eyes";
  engine::Object* a = world().CreateObject("a", &root->transform());
  engine::Object* inner = world().CreateObject("inner", &a->transform());
  inner->tag = "Eyes";
  engine::Object* mouth = world().CreateObject("mouth", &root->transform());
  mouth->tag = "Mouth";
  auto found = HierarchyExtensions::FindChildrenByTag(*root, {"Eyes", "Mouth"});
  std::vector<std::string> names;
  for (auto* o : found) names.push_back(o->name);
  // Children come before their parent: "inner", then "mouth", and the root last. The root is
  // searched too, while "a" is passed through because it has no matching tag.
  EXPECT_EQ(names, (std::vector<std::string>{"inner", "mouth", "eyes"}));
  EXPECT_TRUE(HierarchyExtensions::FindChildrenByTag(*a, {"Nothing"}).empty());
}

TEST_F(UtilTest, PositionHelpersAndBoxes) {
  engine::Object* parent = world().CreateObject("parent");
  parent->transform().SetLocalScale({2, 2, 2});
  engine::Object* o = world().CreateObject("o", &parent->transform());
  SceneObjectExtensions::addX(o->transform(), 3);
  SceneObjectExtensions::addY(o->transform(), -1);
  // Under a parent scaled by 2, adding 3 to the local position would have moved the object by 6.
  EXPECT_EQ(o->transform().position(), (Vec3{3, -1, 0})) << "world units, whatever the parent's scale";
  PositionUtil::SetX(o->transform(), 10);
  PositionUtil::SetY(o->transform(), 20);
  EXPECT_EQ(o->transform().position(), (Vec3{10, 20, 0}));
  engine::Bounds box = SceneObjectUtil::Bounds(*o, 4);
  // The box is centred on the object with sides of 4, so its lowest corner is 2 below (10, 20, 0)
  // on each axis. The parent's scale doesn't widen it.
  EXPECT_EQ(box.min(), (Vec3{8, 18, -2}));
  engine::Object* probe = world().CreateObject("probe");
  struct Case {
    float x;
    bool inside;
  };
  // The box spans x from 8 to 12 and both edges count as outside. The probe's y of 500 shows that
  // only x is compared.
  for (const Case c : {Case{9, true}, Case{8, false}, Case{12, false}, Case{11.99f, true}}) {
    probe->transform().SetPosition({c.x, 500, 0});
    EXPECT_EQ(Extensions::ContainsX(box, *probe), c.inside) << c.x;
  }
}

TEST_F(UtilTest, ExecAfterRunsOnceOnTheComponentsClockAndStopsWithIt) {
  auto* p = world().CreateObject("p")->AddComponent<testing_support::Probe>();
  auto* q = world().CreateObject("q")->AddComponent<testing_support::Probe>();
  Frames(1);
  int ran = 0, ranOnDead = 0;
  ComponentExtensions::ExecAfter(*p, 0.1f, [&] { ++ran; });
  ComponentExtensions::ExecAfter(*q, 0.1f, [&] { ++ranOnDead; });
  // The object goes after its call has been set but before the 0.1 seconds are over, so the call
  // must be dropped with it.
  world().Destroy(&q->object());
  // The call is due after the fifth frame and by the seventh, so these numbers hang on the
  // fixture's frame length. At 60 frames a second, 0.1 seconds are six frames.
  Frames(5);
  EXPECT_EQ(ran, 0);
  Frames(2);
  EXPECT_EQ(ran, 1);
  // Long enough for a repeating timer to have fired again.
  Frames(20);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ranOnDead, 0);
}

}  // namespace
