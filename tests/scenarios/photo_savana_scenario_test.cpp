// The picture that `./dev.sh web-bench` times: "Savana", the camera button, then OK. Played as the
// headless runner plays it, every finger must land on its button and the picture must be kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/frontend/scenario.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/picture_registry.h"
#include "support/render_fixture.h"

namespace {

class PhotoSavanaScenarioTest : public testing_support::RenderTest {
 protected:
  PhotoSavanaScenarioTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
};

TEST_F(PhotoSavanaScenarioTest, TheCameraButtonThenOkKeepsAPicture) {
  std::string err;
  auto scenario = engine::Scenario::Load(ZORAVEL_ASSETS_DIR "/scenarios/photo_savana.json", err);
  ASSERT_TRUE(scenario) << err;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("zoravel-photo-savana-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  engine::ScenarioPlayer player(std::move(*scenario), out);
  EXPECT_TRUE(engine::KeyValueStore::Instance().GetString("picture0Key").empty());
  std::string before;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    // Nothing is kept before OK is pressed (the frame is only shown).
    if (player.framesPlayed() == 150) before = engine::KeyValueStore::Instance().GetString("picture0Key");
  }
  EXPECT_EQ(player.errors(), 0);
  EXPECT_EQ(world().activeSceneName(), "Savana");
  EXPECT_EQ(before, "");
  zoravel::PictureRegistry::Flush();
  EXPECT_FALSE(engine::KeyValueStore::Instance().GetString("picture0Key").empty()) << "the picture is kept";
  for (const char* shot : {"photo_01_savana", "photo_02_frame", "photo_03_saved"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
  std::filesystem::remove_all(out);
}

}  // namespace
