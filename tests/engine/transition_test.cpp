// The fading scene transition: fade out, replace, fade in, touches blocked throughout.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/fading_transition.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;

namespace {

// Runs scene changes through real frames and checks the active scene, the fade's alpha and busy
// flag, and pixels read back. SetUp installs the fade once the base fixture is up, and TearDown
// takes it out before the base fixture goes. Tests load scene A first, so there is a scene to fade
// from and to stay in when a load fails.
class Transition : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    FadingTransition::Install();
  }
  void TearDown() override {
    SceneTransition::Set(nullptr);
    RenderTest::TearDown();
  }
};

TEST_F(Transition, FadesOutReplacesTheSceneAndFadesIn) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  MakeCamera({1, 1, 1, 1});
  Frames(1);
  auto& fade = FadingTransition::Instance();
  SceneTransition::Get().LoadScene("B");
  EXPECT_TRUE(SceneTransition::Get().busy());
  // A finger that goes down during the fade is ignored.
  Input::FingerDown(4, {10, 10});
  // Three frames at 60 a second are 0.05 s, a sixth of the 0.3 s fade-out, so alpha is caught
  // between its ends.
  Frames(3);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(world().activeSceneName(), "A");
  EXPECT_GT(fade.alpha(), 0.1f);
  EXPECT_LT(fade.alpha(), 0.9f);
  // Part-way: the white background is darkened.
  auto mid = Frame();
  EXPECT_LT(PixelAt(mid, 80, 45).r, 230);
  EXPECT_GT(PixelAt(mid, 80, 45).r, 20);
  // Counts the three frames above, so the total can be compared with 0.3 * 60 = 18.
  int frames = 3;
  while (world().activeSceneName() != "B" && frames < 120) Frames(1), ++frames;
  EXPECT_EQ(world().activeSceneName(), "B");
  EXPECT_NEAR(frames, 0.3 * 60, 3);  // the fade-out took its time
  EXPECT_EQ(fade.phase(), FadingTransition::Phase::FadingIn);
  while (fade.busy() && frames < 240) Frames(1), ++frames;
  EXPECT_FALSE(fade.busy());
  EXPECT_EQ(fade.alpha(), 0);
  // Touches reach the game again.
  Input::FingerDown(4, {10, 10});
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(Transition, AMissingSceneIsReportedAndNothingFades) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  LogCapture log;
  SceneTransition::Get().LoadScene("Nowhere");
  EXPECT_FALSE(SceneTransition::Get().busy());
  Frames(30);
  EXPECT_EQ(world().activeSceneName(), "A");
  EXPECT_TRUE(log.Contains("Nowhere"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(Transition, ABrokenSceneFadesBackIn) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  LogCapture log;
  SceneTransition::Get().LoadScene("BadType");
  // A full second, enough for the fade-out, the failed load and the fade back in.
  Frames(60);
  EXPECT_EQ(world().activeSceneName(), "A");
  EXPECT_FALSE(SceneTransition::Get().busy());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

}  // namespace
