// The island map dragged by scripted fingers, as assets/scenarios/drag_map_fling.json plays it on
// the screen shapes of a tablet and two phones: flings that coast on after the lift, run into two
// opposite corners of the map and glide back off its padding strip. The view never goes past the map's edges,
// so the camera's own colour never shows, and at rest it is back inside the visible area. A press
// that begins on the Home button belongs to the button: dragged over the map it moves nothing.
// The shots go to $ZORAVEL_TEST_PNG_DIR when it is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/camera/drag_camera.h"
#include "support/render_fixture.h"

using namespace engine;
using zoravel::DragCamera;

namespace {

struct Shape {
  int width, height;
};

class DragMapScenario : public testing_support::RenderTest, public ::testing::WithParamInterface<Shape> {
 protected:
  DragMapScenario() : RenderTest(testing_support::GameAssets()) { Resize(GetParam().width, GetParam().height); }
  void SetUp() override {
    RenderTest::SetUp();
    if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) {
      out = std::filesystem::path(dir) / Name();
    } else {
      out = std::filesystem::temp_directory_path() / ("zoravel-drag-map-" + Name() + "-" + std::to_string(::getpid()));
      cleanUp = true;
    }
    std::filesystem::create_directories(out);
  }
  void TearDown() override {
    RenderTest::TearDown();
    if (cleanUp) std::filesystem::remove_all(out);
  }
  static std::string Name() { return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height); }
  // Pixels of the frame in the camera's own colour: places where no map was drawn.
  static int ClearColourPixels(const Bitmap& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const testing_support::Rgba p = PixelAt(img, x, y);
        if (p.r == 255 && p.g == 0 && p.b == 255) ++n;
      }
    return n;
  }
  std::filesystem::path out;
  bool cleanUp = false;
};

TEST_P(DragMapScenario, FlingsCoastStopAtTheMapsEdgesAndGlideBackInside) {
  std::string err;
  auto scenario = Scenario::Load(ZORAVEL_ASSETS_DIR "/scenarios/drag_map_fling.json", err);
  ASSERT_TRUE(scenario) << err;
  ScenarioPlayer player(std::move(*scenario), out);
  DragCamera* drag = nullptr;
  Vec2 last;
  int coastingFrames = 0, edgesSeen = 0, clearColourAtEdges = 0;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    if (!drag) {
      // The scene comes in at the end of a frame and sets the map up at the start of the next.
      drag = world().FindObjectOfType<DragCamera>();
      if (!drag || !drag->m_isValidate) {
        drag = nullptr;
        continue;
      }
      // A loud clear colour, to see whether anything but the map is ever in view.
      drag->GetComponent<Camera>()->backgroundColor = Color{1, 0, 1, 1};
    }
    ASSERT_TRUE(drag->m_isValidate) << "frame " << player.framesPlayed();
    const Vec2 p = drag->GetLogicPos();
    ASSERT_LE(std::fabs(p.x), drag->m_maxX) << "frame " << player.framesPlayed();
    ASSERT_LE(std::fabs(p.y), drag->m_maxY) << "frame " << player.framesPlayed();
    if (Input::fingersDown() == 0 && !(p == last)) ++coastingFrames;
    // The first frame at each of the four edges.
    const int edge = std::fabs(p.x) == drag->m_maxX ? (p.x > 0 ? 1 : 2) : 0;
    const int edgeY = std::fabs(p.y) == drag->m_maxY ? (p.y > 0 ? 4 : 8) : 0;
    if ((edge | edgeY) & ~edgesSeen) {
      edgesSeen |= edge | edgeY;
      const Bitmap frame = Frame();
      clearColourAtEdges += ClearColourPixels(frame);
      Keep(frame, "drag_map_edge_" + std::to_string(edgesSeen) + "_" + Name());
    }
    last = p;
  }
  EXPECT_EQ(player.errors(), 0);
  ASSERT_NE(drag, nullptr) << "the scenario opens the map";
  EXPECT_EQ(drag->m_targetWidth, 960);
  EXPECT_FLOAT_EQ(drag->GetComponent<Camera>()->orthographicSize, drag->m_targetHeight * 0.5f);
  EXPECT_GT(coastingFrames, 30) << "the view went on after the fingers lifted";
  EXPECT_EQ(edgesSeen, 15) << "flings reached all four edges of the map";
  EXPECT_EQ(clearColourAtEdges, 0) << "at an edge the view ends exactly at the map's edge";
  const Vec2 end = drag->GetLogicPos();
  EXPECT_EQ(end.x, drag->m_visibleMaxX) << "the last flings went right and down, and glided back";
  EXPECT_EQ(end.y, -drag->m_visibleMaxY);
  EXPECT_EQ(ClearColourPixels(Frame()), 0);
  EXPECT_EQ(drag->transform().position().z, DragCamera::kCameraZ);
  for (const char* shot : {"drag_map_00_start", "drag_map_01_coasting", "drag_map_02_at_rest", "drag_map_03_at_the_corner",
                           "drag_map_04_glided_back", "drag_map_05_far_corner"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
}

INSTANTIATE_TEST_SUITE_P(Screens, DragMapScenario,
                         ::testing::Values(Shape{2048, 1536}, Shape{2400, 1080}, Shape{1560, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

class DragMapButtons : public testing_support::RenderTest {
 protected:
  DragMapButtons() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
};

TEST_F(DragMapButtons, APressThatBeginsOnTheHomeButtonNeverDragsTheMap) {
  ASSERT_TRUE(world().LoadSceneNow("DragMap"));
  Frames(2);
  auto* drag = world().FindObjectOfType<DragCamera>();
  ASSERT_NE(drag, nullptr);
  const Vec2 button{65, 655};  // 110 px, 10 px from the top-left corner
  ASSERT_TRUE(EventSystem::IsPointerOverUI(button));
  Input::FingerDown(0, button);
  Frames(1);
  Vec2 at = button;
  for (int i = 0; i < 10; ++i) {
    Input::FingerMove(0, at = at + Vec2{60, -40});
    Frames(1);
  }
  Input::FingerUp(0, at);
  Frames(60);
  EXPECT_EQ(drag->GetLogicPos().x, 0);
  EXPECT_EQ(drag->GetLogicPos().y, 0);
  EXPECT_EQ(world().activeSceneName(), "DragMap") << "lifted away from the button: no click";

  // The next press on the map drags it again.
  Input::FingerDown(1, {640, 360});
  Frames(1);
  for (float x : {620.0f, 580.0f, 540.0f}) {
    Input::FingerMove(1, {x, 360});
    Frames(1);
  }
  EXPECT_FLOAT_EQ(drag->GetLogicPos().x, 80);
  Input::FingerUp(1, {540, 360});
  Frames(1);
}

}  // namespace
