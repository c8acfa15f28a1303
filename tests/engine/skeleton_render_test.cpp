// Skeleton figures drawn into a headless frame: where the bones put each picture (turned, mirrored,
// stretched), sorting among sprites, tint, culling, a missing picture, figures inside a canvas, and
// the test figure in three poses of one animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;
using testing_support::Rgba;

namespace {

// The test figure's picture colours (tests/fixtures/assets/skeletons/critter/*.svg).
constexpr Rgba kBody{244, 185, 66, 255};  // #f4b942
constexpr Rgba kTail{224, 160, 48, 255};  // #e0a030
constexpr Rgba kHeadHalf{124, 102, 53, 255};  // #f7cc6a at half alpha over black
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};

bool Near(Rgba p, Rgba want, int tolerance = 14) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance && std::abs(p.b - want.b) <= tolerance;
}

std::string Describe(Rgba p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class SkeletonRender : public RenderTest {
 protected:
  SkeletonRender() : RenderTest(testing_support::FixtureAssets(), 320, 180) {}
  void SetUp() override {
    RenderTest::SetUp();
    SkeletonData::ClearCache();
    camera_ = MakeCamera();
  }
  void TearDown() override {
    RenderTest::TearDown();
    SkeletonData::ClearCache();
  }
  // The test figure, holding the first pose of "swing".
  static SkeletonAnimation* Critter(Vec3 at = {0, 0, 0}) {
    Object* o = world().Instantiate("Critter", at, Quat{});
    auto* f = o ? o->GetComponent<SkeletonAnimation>() : nullptr;
    if (f) f->timeScale = 0;
    return f;
  }
  Rgba At(const Bitmap& img, Vec2 world) const {
    Vec3 s = camera_->WorldToScreenPoint({world.x, world.y, 0});
    return PixelAt(img, static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
  }
  Camera* camera_ = nullptr;
};

// One table: a placement of the figure's object, and what lies under world points afterwards.
struct Probe {
  Vec2 at;
  Rgba colour;
};
struct PlacementCase {
  const char* name;
  float degrees;
  Vec2 scale;
  std::vector<Probe> probes;
};

TEST_F(SkeletonRender, PicturesLandWhereTheBonesPutThemTurnedMirroredOrStretched) {
  // Rest pose in the figure's frame: body 2 x 1 centred at (0, 1); head 1 x 1 from x 1.5 to 2.5
  // at half alpha; the tail 1 x 0.3 from x -2 to -1 at y 1.
  const PlacementCase cases[] = {
      {"rest", 0, {1, 1}, {{{0, 1}, kBody}, {{-1.5f, 1}, kTail}, {{2.2f, 0.8f}, kHeadHalf}, {{0, -1}, kBlack}, {{0, 2}, kBlack}}},
      {"turned a quarter", 90, {1, 1}, {{{-1, 0}, kBody}, {{-1, -1.5f}, kTail}, {{-0.8f, 2.2f}, kHeadHalf}, {{0, 1}, kBlack}}},
      {"mirrored", 0, {-1, 1}, {{{0, 1}, kBody}, {{1.5f, 1}, kTail}, {{-2.2f, 0.8f}, kHeadHalf}, {{-1.5f, 1}, kBlack}}},
      {"stretched wide and flat", 0, {2, 0.5f}, {{{1.4f, 0.5f}, kBody}, {{4, 0.5f}, kHeadHalf}, {{0, 0.9f}, kBlack}, {{0, 0.1f}, kBlack}}},
      {"turned and stretched", 30, {1.5f, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonAnimation* f = Critter();
    ASSERT_NE(f, nullptr);
    f->transform().SetLocalEulerAngles({0, 0, c.degrees});
    f->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    Frames(1);
    Bitmap img = Frame();
    std::vector<Probe> probes = c.probes;
    if (probes.empty()) {
      // Wherever the runtime says each picture's centre is, that picture is drawn.
      std::vector<SkeletonDrawItem> items;
      f->CollectDrawItems(items);
      ASSERT_EQ(items.size(), 4u);
      for (const auto& it : items) {
        Vec2 centre = it.transform.Apply({it.width * (0.5f - it.pivot.x), it.height * (0.5f - it.pivot.y)});
        if (*it.image == "skeletons/critter/body.svg") probes.push_back({centre, kBody});
        if (*it.image == "skeletons/critter/tail.svg") probes.push_back({centre, kTail});
      }
      ASSERT_EQ(probes.size(), 2u);
    }
    for (const Probe& p : probes) {
      Rgba got = At(img, p.at);
      EXPECT_TRUE(Near(got, p.colour)) << "at (" << p.at.x << ", " << p.at.y << ") " << Describe(got) << " wanted "
                                       << Describe(p.colour);
    }
    world().DestroyImmediate(&f->object());
  }
}

struct SortCase {
  const char* name;
  std::string figureLayer;
  int figureOrder;
  std::string spriteLayer;
  int spriteOrder;
  bool figureOnTop;
};

TEST_F(SkeletonRender, FiguresSortAmongSpritesByTheirOwnLayerAndOrder) {
  const SortCase cases[] = {
      {"higher order in one layer", "Default", 3, "Default", 2, true},
      {"lower order in one layer", "Default", 1, "Default", 2, false},
      {"later layer beats a higher order", "Front", 0, "Default", 9, true},
      {"earlier layer loses", "Background", 10, "Default", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonAnimation* f = Critter();
    ASSERT_NE(f, nullptr);
    f->sortingLayerName = c.figureLayer;
    f->sortingOrder = c.figureOrder;
    Object* s = world().CreateObject("Red");
    s->transform().SetPosition({0, 1, 0});
    auto* sprite = s->AddComponent<SpriteRenderer>();
    sprite->sprite = "art/red.svg";
    sprite->size = {1, 1};
    sprite->sortingLayerName = c.spriteLayer;
    sprite->sortingOrder = c.spriteOrder;
    Frames(1);
    Rgba centre = At(Frame(), {0, 1});
    EXPECT_TRUE(Near(centre, c.figureOnTop ? kBody : kRed)) << Describe(centre);
    world().DestroyImmediate(&f->object());
    world().DestroyImmediate(s);
  }
}

TEST_F(SkeletonRender, TintMultipliesEveryPictureAndZeroAlphaHidesTheFigure) {
  SkeletonAnimation* f = Critter();
  ASSERT_NE(f, nullptr);
  // A sprite with the same picture drawn first with its own tint must not colour the figure.
  Object* s = world().CreateObject("Sprite");
  s->transform().SetPosition({-3.5f, -3, 0});
  auto* sprite = s->AddComponent<SpriteRenderer>();
  sprite->sprite = "skeletons/critter/body.svg";
  sprite->size = {2, 1};
  sprite->color = {0, 1, 0, 1};
  sprite->sortingOrder = -5;
  Frames(1);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBody));
  f->color = {1, 0, 0, 1};
  Frames(1);
  Bitmap tinted = Frame();
  EXPECT_TRUE(Near(At(tinted, {0, 1}), Rgba{244, 0, 0, 255})) << Describe(At(tinted, {0, 1}));
  EXPECT_TRUE(Near(At(tinted, {-3.5f, -3}), Rgba{0, 185, 0, 255})) << Describe(At(tinted, {-3.5f, -3}));
  f->color = {1, 1, 1, 0};
  Frames(1);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBlack));
}

TEST_F(SkeletonRender, CamerasSkipFiguresOnLayersTheyDoNotDrawAndDisabledFigures) {
  SkeletonAnimation* f = Critter();
  ASSERT_NE(f, nullptr);
  f->object().layer = 8;
  camera_->cullingMask = ~(1 << 8);
  Frames(1);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBlack));
  camera_->cullingMask = ~0;
  Frames(1);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBody));
  f->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBlack));
}

TEST_F(SkeletonRender, AMissingPictureIsReportedOnceAndTheRestStillDraws) {
  LogCapture log;
  Object* o = world().CreateObject("Hatted");
  auto* f = o->AddComponent<SkeletonAnimation>();
  f->skeletonDataAsset = "skeletons/critter_missing_part.json";
  f->animationName = "swing";
  Frames(5);
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBody));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Text();
  EXPECT_TRUE(log.Contains("skeletons/critter/no_such_hat.svg")) << log.Text();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(SkeletonRender, CanvasFiguresStandOnTheirElementsPivotAndFollowTheCanvas) {
  Object* canvas = world().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();  // screen space, one canvas unit per pixel
  auto* group = canvas->AddComponent<CanvasGroup>();
  Object* e = world().CreateObject("Menu Critter", &canvas->transform());
  auto* rt = e->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->sizeDelta = {10, 10};
  rt->anchoredPosition = {-60, -40};  // the pivot at pixel (100, 50) from the bottom-left
  e->transform().SetLocalScale({20, 20, 1});
  auto* figure = e->AddComponent<SkeletonGraphic>();
  figure->skeletonDataAsset = "skeletons/critter.json";
  figure->animationName = "swing";
  figure->timeScale = 0;
  Frames(1);
  Bitmap img = Frame();
  // Body centre at (0, 1) figure units: 20 px above the pivot; the tail 30 px to its left.
  EXPECT_TRUE(Near(PixelAt(img, 100, 70), kBody)) << Describe(PixelAt(img, 100, 70));
  EXPECT_TRUE(Near(PixelAt(img, 70, 70), kTail)) << Describe(PixelAt(img, 70, 70));
  EXPECT_TRUE(Near(PixelAt(img, 100, 40), kBlack));
  // The world's cameras leave it alone: the same spot in the world is empty.
  EXPECT_TRUE(Near(At(img, {0, 1}), kBlack));
  group->alpha = 0.5f;
  Frames(1);
  EXPECT_TRUE(Near(PixelAt(Frame(), 100, 70), Rgba{122, 92, 33, 255})) << Describe(PixelAt(Frame(), 100, 70));
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Near(PixelAt(Frame(), 100, 70), kBlack));
}

TEST_F(SkeletonRender, InAWorldCanvasFiguresDrawInHierarchyOrderAmongImages) {
  // A world-space canvas at the origin: one canvas unit is one world unit.
  Object* canvas = world().CreateObject("World Canvas");
  canvas->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  canvas->AddComponent<RectTransform>()->sizeDelta = {12, 8};
  auto element = [&](const char* name, Vec2 size, Vec2 at) {
    Object* e = world().CreateObject(name, &canvas->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition = at;
    return e;
  };
  element("Backdrop", {12, 8}, {0, 0})->AddComponent<Image>()->color = {1, 0, 0, 1};
  Object* e = element("Critter", {1, 1}, {0, -1});
  auto* figure = e->AddComponent<SkeletonGraphic>();
  figure->skeletonDataAsset = "skeletons/critter.json";
  figure->animationName = "swing";
  figure->timeScale = 0;
  element("Sticker", {0.4f, 0.4f}, {0.5f, 0})->AddComponent<Image>()->color = {0, 0, 1, 1};
  Frames(1);
  Bitmap img = Frame();
  EXPECT_TRUE(Near(At(img, {-0.5f, 0}), kBody)) << Describe(At(img, {-0.5f, 0}));  // over the backdrop
  EXPECT_TRUE(Near(At(img, {0.5f, 0}), Rgba{0, 0, 255, 255})) << Describe(At(img, {0.5f, 0}));  // under the sticker
  EXPECT_TRUE(Near(At(img, {-1.5f, 0}), kTail)) << Describe(At(img, {-1.5f, 0}));
  EXPECT_TRUE(Near(At(img, {0, -2.5f}), kRed));
}

TEST_F(SkeletonRender, AFigureOutsideAnyCanvasIsNotDrawnAsAnInterfaceFigure) {
  Object* e = world().CreateObject("Loose");
  auto* figure = e->AddComponent<SkeletonGraphic>();
  figure->skeletonDataAsset = "skeletons/critter.json";
  figure->animationName = "swing";
  Frames(1);
  EXPECT_TRUE(figure->valid());
  EXPECT_TRUE(Near(At(Frame(), {0, 1}), kBlack));
}

// A larger frame for the picture of the poses.
class SkeletonPoses : public SkeletonRender {
 protected:
  SkeletonPoses() { Resize(640, 360); }
};

TEST_F(SkeletonPoses, ThreePosesOfOneAnimation) {
  // The test figure three times, in "swing" at 0 s, 0.25 s (body tilting up, tail swinging) and
  // 0.5 s (body up 10 degrees, head raised by its stepped key), kept as one picture.
  const float times[3] = {0, 0.25f, 0.5f};
  const float xs[3] = {-5.9f, -0.3f, 5.3f};
  std::vector<SkeletonAnimation*> figures;
  for (int i = 0; i < 3; ++i) {
    SkeletonAnimation* f = Critter({xs[i], -1.5f, 0});
    ASSERT_NE(f, nullptr);
    f->transform().SetLocalScale({1.2f, 1.2f, 1});
    f->Advance(0);
    f->timeScale = 1;
    f->Advance(times[i]);
    f->timeScale = 0;
    figures.push_back(f);
  }
  Frames(1);
  Bitmap img = Frame();
  Keep(img, "critter_three_poses");
  std::vector<Vec2> heads;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(times[i]);
    std::vector<SkeletonDrawItem> items;
    figures[static_cast<size_t>(i)]->CollectDrawItems(items);
    for (const auto& it : items) {
      Vec2 centre = it.transform.Apply({it.width * (0.5f - it.pivot.x), it.height * (0.5f - it.pivot.y)});
      if (*it.image == "skeletons/critter/head.svg") heads.push_back(centre);
      if (*it.image == "skeletons/critter/body.svg") {
        EXPECT_TRUE(Near(At(img, centre), kBody)) << Describe(At(img, centre));
      }
      if (*it.image == "skeletons/critter/tail.svg") {
        EXPECT_TRUE(Near(At(img, centre), kTail)) << Describe(At(img, centre));
      }
    }
  }
  ASSERT_EQ(heads.size(), 3u);
  // The tilt lifts the head a little at 0.25 s; at 0.5 s it is raised by half a unit more (times
  // the figure's scale).
  EXPECT_GT(heads[1].y - heads[0].y, 0.05f);
  EXPECT_LT(heads[1].y - heads[0].y, 0.3f);
  EXPECT_GT(heads[2].y - heads[0].y, 0.6f);
  // Above the resting head there is nothing; the raised head is drawn where it went.
  Vec2 raised0{heads[0].x, heads[0].y + 0.9f};
  Vec2 raised1{heads[2].x, heads[2].y};
  EXPECT_TRUE(Near(At(img, raised0), kBlack)) << Describe(At(img, raised0));
  EXPECT_FALSE(Near(At(img, raised1), kBlack));
}

}  // namespace
