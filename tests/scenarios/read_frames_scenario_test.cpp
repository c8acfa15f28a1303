// The headless runner rasterises only the frames that are read; a scenario's screenshots come out
// byte for byte the same as when every frame is drawn. The screens scenario visits the menu, the
// level, its photo frame (an end-of-frame capture), the gallery and its parental gate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "support/render_fixture.h"
#include "support/shared_state.h"

namespace {

namespace fs = std::filesystem;

class ReadFramesScenarioTest : public testing_support::RenderTest {
 protected:
  ReadFramesScenarioTest() : RenderTest(testing_support::GameAssets(), 480, 216) {}

  // Every screenshot of one play from the main menu, by name.
  std::map<std::string, std::vector<char>> Play(bool onlyRead, const fs::path& out) {
    testing_support::ResetSharedState();
    engine::Screen::SetSize(480, 216);
    engine::SpriteCache::Clear();
    engine::RenderDevice::SetDrawOnlyReadFrames(onlyRead);
    engine::Random::Seed(11);
    engine::Input::Reset();
    std::map<std::string, std::vector<char>> shots;
    std::string error;
    auto scenario = engine::Scenario::Load(fs::path(ZORAVEL_ASSETS_DIR) / "scenarios" / "screens.json", error);
    EXPECT_TRUE(scenario) << error;
    if (!scenario || !world().LoadSceneNow("MainMenu")) return shots;
    engine::ScenarioPlayer player(std::move(*scenario), out);
    player.Run();
    EXPECT_EQ(player.errors(), 0);
    for (const auto& entry : fs::directory_iterator(out)) {
      std::ifstream in(entry.path(), std::ios::binary);
      shots[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return shots;
  }
};

TEST_F(ReadFramesScenarioTest, ScreenshotsAreTheSameWhetherEveryFrameIsDrawnOrOnlyTheShots) {
  const fs::path root = fs::temp_directory_path() / ("zoravel-read-frames-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const auto every = Play(false, root / "every");
  const auto onlyRead = Play(true, root / "read");
  fs::remove_all(root);
  ASSERT_EQ(every.size(), 5u);
  ASSERT_EQ(onlyRead.size(), every.size());
  for (const auto& [name, png] : every) {
    ASSERT_TRUE(onlyRead.count(name)) << name;
    EXPECT_TRUE(onlyRead.at(name) == png) << name << " differs";
  }
}

}  // namespace
