// The start of a run, scene changes through the game's own entry points, and the shared play state.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/services/usage_reporting.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/slider.h"
#include "game/app/async_scene_loading.h"
#include "game/app/fake_level_buttons.h"
#include "game/app/global_vars.h"
#include "game/app/jump_to_menu.h"
#include "game/app/loading_circle.h"
#include "game/app/preferences.h"
#include "game/app/scene_loader.h"
#include "game/app/tweak_list.h"
#include "support/world_fixture.h"

using engine::World;
using zoravel::GlobalVars;
using zoravel::Preferences;

namespace {

// Runs the game's own scenes in the test world and checks how a run starts, how flags are stored
// and how one scene hands over to the next. A test usually loads a scene at once with
// LoadSceneNow, steps frames, then reads the active scene's name or a component found in it. The
// preferences, GlobalVars and the name of the next scene live outside the scenes, so they carry
// over from one scene to another.
class GameScenesTest : public testing_support::WorldTest {
 protected:
  GameScenesTest() : WorldTest(testing_support::GameAssets()) {}
  // Scene changes through the game's entry point may fade: give them the time they take.
  static void FramesUntilScene(const std::string& name) {
    // Gives up after 240 frames, 4 s at 60 frames a second, without reporting it, so the caller
    // has to check the active scene itself.
    for (int i = 0; i < 240 && engine::World::Get().activeSceneName() != name; ++i) Frames(1);
  }
};

TEST_F(GameScenesTest, BootSwitchesReportingOffThenShowsTheMenuSixFramesLaterWithoutFade) {
  engine::UsageReporting::analyticsEnabled = true;
  engine::UsageReporting::hasPerformanceReporting = false;  // a build without that switch goes on
  engine::StartupHooks::RunAll();
  EXPECT_FALSE(engine::UsageReporting::analyticsEnabled);
  EXPECT_FALSE(engine::UsageReporting::deviceStatsEnabled);
  engine::UsageReporting::hasPerformanceReporting = true;

  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  // Six checks run before frames 0 to 5, and one more follows the loop. The boot scene must
  // therefore survive six full frames and give way in the seventh, at 6 / 60 = 0.1 s.
  for (int frame = 0; frame < 6; ++frame) {
    EXPECT_EQ(world().activeSceneName(), "Boot") << "frame " << frame;
    Frames(1);
  }
  EXPECT_EQ(world().activeSceneName(), "Boot");
  Frames(1);  // frame 6: t = 0.1 s
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

TEST_F(GameScenesTest, FreshInstallHasTheTweakDefaultsBeforeTheMenuShows) {
  EXPECT_FALSE(Preferences::GetBool(zoravel::TweakList::gallery)) << "nothing stored yet";
  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  // No frame is stepped after the load, so the defaults have to be in the store by the time
  // LoadSceneNow returns.
  for (const auto& [key, value] : zoravel::TweakList::Defaults()) EXPECT_EQ(Preferences::GetBool(key), value) << key;
}

TEST_F(GameScenesTest, FlagsFollowTheIntegerConventionAndDefaultsNeverOverwrite) {
  auto& store = engine::KeyValueStore::Instance();
  // Only 1 reads as true. A 2 reads as false, so the toggle below has to write 1.
  store.SetInt("Gallery", 2);  // not written by the game
  EXPECT_FALSE(Preferences::GetBool("Gallery"));
  EXPECT_EQ(Preferences::GetBoolString("Gallery"), "false");
  Preferences::Toggle("Gallery");
  EXPECT_EQ(store.GetInt("Gallery"), 1);
  store.SetString("Mag Joints Enabled", "yes");  // a value of the wrong type reads false
  EXPECT_FALSE(Preferences::GetBool("Mag Joints Enabled"));

  Preferences::SetBool("GalleryTouchable", false);  // toggled off on the tweak screen
  // The false written above has to be found again after the reset. If the key counted as missing,
  // booting would fill in the default.
  engine::KeyValueStore::ResetInstance();           // a restart
  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  EXPECT_FALSE(Preferences::GetBool("GalleryTouchable")) << "a default never restores a stored value";
  ASSERT_TRUE(world().LoadSceneNow("Tweaks"));
  Frames(1);
  EXPECT_FALSE(Preferences::GetBool("GalleryTouchable"));
}

TEST_F(GameScenesTest, FakeLevelButtonsAndGlobalStateAcrossSceneChanges) {
  ASSERT_TRUE(world().LoadSceneNow("FakeLevel1"));
  GlobalVars::returnToBoatDisabled = true;
  GlobalVars::BackgroundDraggingEnable = false;
  auto* buttons = world().FindObjectOfType<zoravel::FakeLevelButtons>();
  ASSERT_NE(buttons, nullptr);
  buttons->OnGoToLevel2ButtonClicked();
  FramesUntilScene("MainMenu");
  EXPECT_EQ(world().activeSceneName(), "MainMenu") << "level 2's button goes home";
  zoravel::SceneLoader::LoadScene("FakeLevel1");
  FramesUntilScene("FakeLevel1");
  world().FindObjectOfType<zoravel::FakeLevelButtons>()->OnGoToLevel1ButtonClicked();
  // FramesUntilScene would return at once here, because FakeLevel1 is already the active scene. A
  // fixed 2 s lets the reload run to its end.
  Frames(120);  // a whole transition
  EXPECT_EQ(world().activeSceneName(), "FakeLevel1");
  EXPECT_TRUE(GlobalVars::returnToBoatDisabled);
  EXPECT_FALSE(GlobalVars::BackgroundDraggingEnable);
  EXPECT_EQ(GlobalVars::ImageName, "Tidewagon");
}

TEST_F(GameScenesTest, LoadingCircleTurnsTwoHundredDegreesPerSecondClockwiseAtAnyFrameRate) {
  ASSERT_TRUE(world().LoadSceneNow("LoadingScene"));
  engine::Object* spinner = world().Find("Canvas/Spinner");
  ASSERT_NE(spinner, nullptr);
  for (float fps : {30.0f, 60.0f, 120.0f}) {
    spinner->transform().SetLocalRotation(engine::Quat::identity());
    World::Get().Frame(1.0f / fps);  // Start
    // The first frame may already have turned the spinner, so the angle is zeroed again before
    // measuring. At 30 fps, 15 frames of 200 / 30 degrees make 100 degrees clockwise, which reads
    // as 360 - 100 = 260.
    spinner->transform().SetLocalRotation(engine::Quat::identity());
    for (int i = 0; i < static_cast<int>(fps / 2); ++i) World::Get().Frame(1.0f / fps);  // half a second
    EXPECT_NEAR(spinner->transform().localEulerAngles().z, 260.0f, 0.5f) << fps << " fps";  // -100 degrees
  }
}

TEST_F(GameScenesTest, LoadingScreenWithoutASceneToLoadStaysAndSaysSo) {
  zoravel::SceneLoader::nextSceneToLoad.reset();
  engine::LogCapture log;
  ASSERT_TRUE(world().LoadSceneNow("LoadingScene"));
  Frames(5);
  EXPECT_EQ(world().activeSceneName(), "LoadingScene");
  EXPECT_TRUE(log.Contains("no scene to load"));

  zoravel::SceneLoader::nextSceneToLoad = "FakeLevel2";
  ASSERT_TRUE(world().LoadSceneNow("LoadingScene"));
  // A handle instead of a plain pointer, because the slider goes away with its scene and the test
  // asks about it afterwards.
  engine::Handle<engine::Slider> bar(world().Find("Canvas/LoadingBar")->GetComponent<engine::Slider>());
  auto* loader = world().FindObjectOfType<zoravel::AsyncSceneLoading>();
  Frames(1);
  ASSERT_TRUE(bar);
  // The bar still shows 0 while the load already reports 0.5.
  EXPECT_FLOAT_EQ(bar->value(), 0.0f);
  ASSERT_TRUE(loader->async);
  EXPECT_FLOAT_EQ(loader->async->progress, 0.5f) << "read in the first frame";
  Frames(1);
  EXPECT_EQ(world().activeSceneName(), "FakeLevel2") << "and in place in the next";
  EXPECT_FALSE(bar);
  // The name is static and would otherwise reach the next test that opens the loading screen.
  zoravel::SceneLoader::nextSceneToLoad.reset();
}

}  // namespace
