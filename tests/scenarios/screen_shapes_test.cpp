// The game's scenes on every screen shape a phone or tablet has, from 4:3 to 21:9: nothing of the
// cameras' clear colour ever shows, in the menu, the gallery, the gallery under the parental gate
// and the Savana level (at rest, panned far to both sides, at its lowest and highest camera
// heights), and the photo frame and its buttons stay on the screen. And the level is framed for a
// child: at rest the shore, the boat and the sea are in view without a screenful of empty sky, and
// an animal held against the top edge lifts the camera only as far as the sky reaches.
//
// How the clear colour is found: the frame as it stands is drawn twice, every camera clearing in
// black the first time and in white the second; a pixel that differs between the two lets the
// clear colour through, even behind something half transparent.
//
// Scenes whose whole picture is their camera's plain colour (Boot, LoadingScene, Tweaks and the
// two test levels) have nothing to check here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_handler.h"
#include "game/camera/follow_cameras.h"
#include "game/util/camera_extensions.h"
#include "game/world/water.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Bounds;
using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Shape {
  const char* name;
  int w, h;  // small: the check is about whole pictures, not detail
};
constexpr Shape kShapes[] = {{"4:3", 160, 120}, {"16:9", 160, 90}, {"19.5:9", 195, 90}, {"21:9", 210, 90}};

class ScreenShapesTest : public testing_support::RenderTest {
 protected:
  ScreenShapesTest() : RenderTest(testing_support::GameAssets(), 160, 90) {}

  // Loads the scene on a screen of this shape and lets it settle.
  void Open(const Shape& s, const std::string& scene, int frames) {
    engine::Screen::SetSize(s.w, s.h);
    Input::Reset();
    ASSERT_TRUE(world().LoadSceneNow(scene));
    Frames(frames);
  }

  // The pixels of the current frame that show the clear colour, with the first one's place.
  static int ClearColourPixels(std::string& first) {
    std::vector<engine::Camera*> cams = world().FindObjectsOfType<engine::Camera>();
    std::vector<engine::Color> kept;
    for (engine::Camera* c : cams) kept.push_back(c->backgroundColor);
    auto drawWith = [&](engine::Color clear) {
      for (engine::Camera* c : cams) c->backgroundColor = clear;
      engine::RenderPasses::DrawFrame();
      return Frame();
    };
    const engine::Bitmap onBlack = drawWith(engine::Color::black());
    const engine::Bitmap onWhite = drawWith(engine::Color::white());
    for (size_t i = 0; i < cams.size(); ++i) cams[i]->backgroundColor = kept[i];
    EXPECT_EQ(onBlack.width, onWhite.width);
    EXPECT_EQ(onBlack.height, onWhite.height);
    int count = 0;
    for (int y = 0; y < onBlack.height && y < onWhite.height; ++y)
      for (int x = 0; x < onBlack.width && x < onWhite.width; ++x) {
        const testing_support::Rgba a = PixelAt(onBlack, x, y), b = PixelAt(onWhite, x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 6) continue;
        if (count++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") from the bottom left";
      }
    return count;
  }
  static void ExpectWhole(const std::string& what) {
    std::string first;
    const int n = ClearColourPixels(first);
    EXPECT_EQ(n, 0) << what << ": the clear colour shows, first at " << first;
    if (n > 0) Keep(Frame(), "not_whole");
  }
};

TEST_F(ScreenShapesTest, MenuGalleryAndGateFillTheScreen) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Open(s, "MainMenu", 30);
    ExpectWhole("the menu");
    Open(s, "Gallery", 30);
    ExpectWhole("the gallery");
    engine::Object* maker = world().Find("PictureMakerManager");
    ASSERT_NE(maker, nullptr);
    maker->SendMessage("ShowParentalGate", {}, true);
    Frames(60);  // slid up
    ExpectWhole("the parental gate");
    Keep(Frame(), std::string("shape_gate_") + std::to_string(s.w) + "x" + std::to_string(s.h));
  }
}

TEST_F(ScreenShapesTest, ThePhotoFrameAndItsButtonsStayOnTheScreen) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Open(s, "Savana", 130);
    world().Find("Game Main Canvas")->SendMessage("OnCameraButtonDidPress", {}, true);
    Frames(90);  // flash, then the frame
    for (const char* part : {"Frame", "OK", "Cancel"}) {
      engine::Object* o = world().Find(std::string("PictureMakerManager/Picture Canvas/") + part);
      ASSERT_NE(o, nullptr) << part;
      const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_GE(r.x, 0) << part;
      EXPECT_GE(r.y, 0) << part;
      EXPECT_LE(r.x + r.width, static_cast<float>(s.w)) << part;
      EXPECT_LE(r.y + r.height, static_cast<float>(s.h)) << part;
    }
    Keep(Frame(), std::string("shape_photo_frame_") + std::to_string(s.w) + "x" + std::to_string(s.h));
  }
}

class SavanaShapesTest : public ScreenShapesTest {
 protected:
  engine::Camera* cam = nullptr;
  CameraHandler* handler = nullptr;
  // Past the level's first 2 s, when the follow camera drops the target the scene gave it.
  void OpenSavana(const Shape& s) {
    Open(s, "Savana", 130);
    engine::Object* o = world().Find("Main Camera");
    ASSERT_NE(o, nullptr);
    cam = o->GetComponent<engine::Camera>();
    handler = o->GetComponent<CameraHandler>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(handler->BoundsY.size(), 2u);
  }
  Bounds View() const { return CameraExtensions::OrthographicBounds(*cam); }
  void PutCamera(float x, float y) {
    Vec3 p = cam->transform().position();
    cam->transform().SetPosition({x, y, p.z});
  }
  // The sky picture covers the whole view: its ends, and its seams, stay off the screen.
  void ExpectSkyCoversTheView(const std::string& when) {
    engine::Object* sky = world().Find("Sky/Clouds/Sky Picture");
    ASSERT_NE(sky, nullptr);
    const Bounds b = sky->GetComponent<engine::SpriteRenderer>()->bounds(), v = View();
    EXPECT_LE(b.min().x, v.min().x) << when;
    EXPECT_GE(b.max().x, v.max().x) << when;
    EXPECT_LE(b.min().y, v.min().y) << when;
    EXPECT_GE(b.max().y, v.max().y) << when << ": the top of the sky picture is on screen";
  }
  // At rest a child sees the shore, the whole boat and a band of sea, and not mostly sky.
  void ExpectFramedAtRest(const std::string& when) {
    const Bounds v = View();
    const float height = v.size().y;
    const Bounds boat = world().Find("Boat")->GetComponent<engine::SpriteRenderer>()->bounds();
    EXPECT_GE(boat.min().x, v.min().x) << when << ": the boat's stern is off screen";
    EXPECT_LE(boat.max().x, v.max().x) << when << ": the boat's bow is off screen";
    EXPECT_GE(boat.min().y, v.min().y) << when << ": the boat's hull is cut by the bottom edge";
    EXPECT_LE(boat.max().y, v.max().y) << when;
    auto* water = world().FindObjectOfType<Water>();
    ASSERT_NE(water, nullptr);
    const float sea = water->SurfaceHeightAt(v.center.x);
    EXPECT_GE((sea - v.min().y) / height, 0.15f) << when << ": hardly any sea in view";
    EXPECT_LE((v.max().y - HillsTop()) / height, 0.5f) << when << ": the view is mostly empty sky";
  }
  // Above this there is only sky: the top edge of the far hills' pictures.
  static float HillsTop() {
    float top = -1e9f;
    for (auto* r : world().Find("Hills Far")->GetComponentsInChildren<engine::SpriteRenderer>())
      top = std::max(top, r->bounds().max().y);
    return top;
  }
};

TEST_F(SavanaShapesTest, TheLevelFillsTheScreenAtRestFarToBothSidesAndAtItsHeights) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    OpenSavana(s);
    ExpectWhole("at the start");
    Keep(Frame(), std::string("shape_savana_") + std::to_string(s.w) + "x" + std::to_string(s.h));
    // Far to both sides, over many leaps of the ground blocks and the hills.
    const float y = cam->transform().position().y;
    for (float dir : {1.0f, -1.0f}) {
      for (int step = 1; step <= 30; ++step) {
        PutCamera(dir * 3.3f * static_cast<float>(step), y);
        Frames(2);
        ExpectWhole("panned to x = " + std::to_string(cam->transform().position().x));
        if (HasFailure()) return;
      }
      PutCamera(0, y);
      Frames(2);
    }
    for (float height : handler->BoundsY) {
      PutCamera(0, height);
      Frames(2);
      ExpectWhole("at camera height " + std::to_string(height));
      ExpectSkyCoversTheView("at camera height " + std::to_string(height));
    }
  }
}

TEST_F(SavanaShapesTest, RestShowsTheBoatAndTheSeaAndHoldingAnAnimalHighNeverShowsTheEndOfTheSky) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    OpenSavana(s);
    ExpectFramedAtRest("at the start");
    // The lion carried up against the top edge and held there.
    engine::Object* lion = world().Find("Animals/Lion");
    ASSERT_NE(lion, nullptr);
    const Vec2 from = cam->WorldToScreenPoint(lion->transform().position()).xy();
    const Vec2 top{from.x, static_cast<float>(s.h - 1)};
    Input::FingerDown(1, from);
    Frames(2);
    for (int i = 1; i <= 20; ++i) {
      Input::FingerMove(1, from + (top - from) * (static_cast<float>(i) / 20));
      Frames(1);
    }
    // 3 s at least, and on until the camera has climbed as high as it goes.
    for (int i = 1; i <= 180 || (i <= 480 && cam->transform().position().y < handler->BoundsY[1] - 0.05f); ++i) {
      Frames(1);
      ExpectSkyCoversTheView("held for " + std::to_string(i) + " frames");
      if (i % 30 == 0) ExpectWhole("held for " + std::to_string(i) + " frames");
      if (HasFailure()) break;
    }
    EXPECT_NEAR(cam->transform().position().y, handler->BoundsY[1], 0.05f) << "the hold lifted the camera to its top";
    EXPECT_GE((HillsTop() - View().min().y) / View().size().y, 0.2f) << "held high, the landscape has left the screen";
    Keep(Frame(), std::string("shape_savana_held_high_") + std::to_string(s.w) + "x" + std::to_string(s.h));
    Input::FingerUp(1, top);
    Frames(60 * 5);  // back to the standard height
    EXPECT_NEAR(cam->transform().position().y, cam->GetComponent<ResetCameraToCenter>()->releasedtargetY, 0.05f);
    ExpectFramedAtRest("back at rest after the hold");
    ExpectWhole("back at rest after the hold");
    if (HasFailure()) return;
  }
}

}  // namespace
