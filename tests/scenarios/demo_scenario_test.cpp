// The demo that `./dev.sh play` shows without a display, played as the headless runner plays it:
// from the boot scene through the menu into "Savana" (the lion carried onto the boat, every
// weather, a picture kept with OK), then Home and the gallery button, ending in the gallery with
// the picture in its first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/frontend/scenario.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/picture_registry.h"
#include "support/render_fixture.h"

namespace {

class DemoScenarioTest : public testing_support::RenderTest {
 protected:
  DemoScenarioTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
};

TEST_F(DemoScenarioTest, TheDemoPlaysSavanaKeepsAPictureAndEndsInTheGallery) {
  std::string err;
  auto scenario = engine::Scenario::Load(ZORAVEL_ASSETS_DIR "/scenarios/demo.json", err);
  ASSERT_TRUE(scenario) << err;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("zoravel-demo-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  engine::ScenarioPlayer player(std::move(*scenario), out);
  std::set<std::string> scenes;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    scenes.insert(world().activeSceneName());
  }
  for (int i = 0; i < 300 && world().activeSceneName() != "Gallery"; ++i) Frames(1);
  EXPECT_EQ(player.errors(), 0);
  EXPECT_TRUE(scenes.count("Savana"));
  EXPECT_EQ(world().activeSceneName(), "Gallery");
  zoravel::PictureRegistry::Flush();
  EXPECT_FALSE(engine::KeyValueStore::Instance().GetString("picture0Key").empty()) << "the demo's picture is kept";
  for (const char* shot : {"01_menu", "02_savana", "03_carrying_the_lion", "04_lion_on_the_boat", "05_rain", "06_storm",
                           "07_snow", "08_hail", "09_photo_frame", "10_gallery"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
  std::filesystem::remove_all(out);
}

}  // namespace
