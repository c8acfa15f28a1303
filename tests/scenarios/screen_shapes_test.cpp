// The game's scenes on every screen shape a phone or tablet has, from 4:3 to 21:9: nothing of the
// cameras' clear colour ever shows, in the menu, the gallery and the gallery under the parental
// gate.
//
// How the clear colour is found: the frame as it stands is drawn twice, every camera clearing in
// black the first time and in white the second; a pixel that differs between the two lets the
// clear colour through, even behind something half transparent.
//
// Scenes whose whole picture is their camera's plain colour (Boot, LoadingScene, Tweaks and the
// two test levels) have nothing to check here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "support/render_fixture.h"

using engine::Input;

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

}  // namespace
