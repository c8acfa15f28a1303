// The shore's creatures drawn through their skeletons: what a creature hides when it shuts (the
// mussel's smiling inside and its pearl, a flower's face) shows while it is open and is gone, under
// its shell or its petals, once it has shut (kept as pictures with ZORAVEL_TEST_PNG_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_data.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;
using testing_support::Rgba;

namespace {

class CreaturePictures : public RenderTest {
 protected:
  CreaturePictures() : RenderTest(testing_support::GameAssets(), 320, 240) {}
  void SetUp() override {
    RenderTest::SetUp();
    SkeletonData::ClearCache();
    Color sky;
    ASSERT_TRUE(Color::FromHex("#bfe3f5", sky));
    Camera* cam = MakeCamera(sky);
    cam->orthographicSize = 0.6f;
  }
  // One creature, standing a little below the middle of the view, held `seconds` into `animation`.
  Bitmap Pose(const std::string& creature, float scale, const std::string& animation, float seconds) {
    Object* o = world().CreateObject(creature + " " + animation);
    o->transform().SetPosition({0, -0.45f, 0});
    o->transform().SetLocalScale({scale, scale, 1});
    auto* f = o->AddComponent<SkeletonAnimation>();
    f->skeletonDataAsset = "skeletons/" + creature + ".json";
    EXPECT_TRUE(f->SetAnimation(0, animation, false)) << animation;
    f->Advance(seconds);
    f->timeScale = 0;
    Frames(1);
    Bitmap img = Frame();
    Keep(img, "creature_" + creature + "_" + animation);
    world().Destroy(o);
    Frames(1);
    return img;
  }
  // How many pixels are within a small distance of a colour.
  static int Count(const Bitmap& img, Rgba c) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Rgba p = PixelAt(img, x, y);
        n += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < 24;
      }
    return n;
  }
};

struct HiddenCase {
  const char* creature;
  float scale;
  const char* open;
  float openAt;
  const char* shut;
  float shutAt;
  const char* what;
  Rgba colour;
};

TEST_F(CreaturePictures, WhatACreatureHidesShowsWhileItIsOpenAndIsGoneWhenItShuts) {
  const HiddenCase cases[] = {
      // The mussel is drawn five times its size; its template shows it at a fifth.
      {"mussel", 0.2f, "swing", 0.0f, "rest", 0.5f, "the smiling inside", {0xff, 0x9f, 0x8c, 255}},
      {"mussel", 0.2f, "open", 0.7f, "close", 0.6f, "the smiling inside", {0xff, 0x9f, 0x8c, 255}},
      {"mussel", 0.2f, "swing", 0.0f, "close", 0.6f, "the pearl", {0xfb, 0xf7, 0xff, 255}},
      {"daisy", 1.0f, "swing", 0.0f, "close", 0.7f, "the yellow face", {0xff, 0xcc, 0x33, 255}},
      {"waratah", 1.0f, "swing", 0.0f, "close", 0.7f, "the whites of the eyes", {0xff, 0xff, 0xff, 255}},
  };
  for (const HiddenCase& c : cases) {
    SCOPED_TRACE(std::string(c.creature) + ": " + c.what + ", " + c.open + " then " + c.shut);
    const int open = Count(Pose(c.creature, c.scale, c.open, c.openAt), c.colour);
    const int shut = Count(Pose(c.creature, c.scale, c.shut, c.shutAt), c.colour);
    EXPECT_GT(open, 30);
    EXPECT_LE(shut, open / 50) << open << " pixels open, " << shut << " shut";
  }
}

}  // namespace
