// The shipped content loads: every scene and template, as the loader reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/content_lint.h"
#include "engine/render/texture.h"
#include "support/world_fixture.h"

namespace {

class ContentTest : public testing_support::WorldTest {
 protected:
  ContentTest() : WorldTest(testing_support::GameAssets()) {}
};

TEST_F(ContentTest, EverySceneAndTemplateBuilds) {
  auto problems = engine::LintContent();
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

TEST_F(ContentTest, TheLinterCatchesBrokenFilesNamingFileObjectAndBinding) {
  engine::Assets::SetRoot(testing_support::FixtureAssets());
  engine::Project::Get().Reload();
  const auto problems = engine::LintContent();
  auto count = [&](const std::string& fragment) {
    int n = 0;
    for (const auto& p : problems) n += p.find(fragment) != std::string::npos;
    return n;
  };
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  struct Case {
    const char* fragment;
    int times;
  };
  const Case cases[] = {
      {"scenes/BadType.json: Top/Inner: unknown component type", 1},
      {"scenes/BadField.json: Top: component Probe has no field", 1},
      {"scenes/BadRef.json: Top: Probe.target: no object at \"Nowhere/At/All\"", 1},
      // A button bound to a method nobody has, or with an argument its method does not take.
      {"scenes/BadBinding.json: Canvas/Play: Button.onClick \"Pnig\": no component on \"Receiver\" has that method", 1},
      {"scenes/BadBinding.json: Canvas/Play: Button.onClick \"Number\": no method of that name on \"Receiver\" takes a text argument", 1},
      {"scenes/BadBinding.json: Canvas/Play: Button.onClick \"Ping\"", 0},
      {"scenes/BadBinding.json: Canvas/Play: Button.onClick \"Number\": no method of that name on \"Receiver\" takes a number", 0},
      // A button bound to an object that is not there.
      {"scenes/BadBindingTarget.json: Canvas/Play: Button.onClick \"Ping\": no object at \"Reciever\"", 1},
      // Messages sent with a receiver required, to objects without a handler; the boat is not sent them.
      {"scenes/BadReceiver.json: Finale: StackCounter sends \"OnAllAnimalsStacked\": no component on \"Finale\" has that method", 1},
      {"scenes/BadReceiver.json: Lion: StackableUpdater is sent \"OnStartStackable\": no component on \"Lion\" has that method", 1},
      {"scenes/BadReceiver.json: Lion: StackableUpdater is sent \"OnStopStackable\"", 1},
      {"scenes/BadReceiver.json: Boat", 0},
      {"scenes/A.json", 0},
      {"scenes/UiButtons.json: Canvas", 0},  // its buttons reach the recorder
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.fragment), c.times) << c.fragment << "\nin:\n" << all;
}

// Names a person can read and type: no control bytes, no bytes above ASCII (what a path built
// from a stray buffer is made of). Build folders and version control are not the sources.
std::vector<std::string> UnprintableNames(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it.depth() == 0 && it->is_directory() && (name.rfind("build", 0) == 0 || name == ".git" || name == "out")) {
      it.disable_recursion_pending();
      continue;
    }
    for (unsigned char c : name)
      if (c < 0x20 || c >= 0x7f) {
        out.push_back(fs::relative(it->path(), root).string());
        break;
      }
  }
  return out;
}

TEST(SourceTree, NoFileOrFolderHasAnUnprintableName) {
  const std::filesystem::path sources = std::filesystem::path(ZORAVEL_ASSETS_DIR).parent_path();
  std::string all;
  for (const auto& n : UnprintableNames(sources)) all += n + "\n";
  EXPECT_TRUE(all.empty()) << all;

  // The check itself sees such a name.
  const auto scratch = std::filesystem::path(::testing::TempDir()) / "zoravel-names-test";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch / "ok" / std::string("\xc4%\x88*", 4));
  EXPECT_EQ(UnprintableNames(scratch).size(), 1u);
  std::filesystem::remove_all(scratch);
}

TEST_F(ContentTest, TheSeaPictureIsOpaqueToItsSidesSoSegmentsShowNoSeams) {
  // The sea is a row of quads with this picture each; smoothed sampling at a quad's side would
  // blend in any see-through edge pixel and draw a line between neighbours.
  std::ifstream in(std::string(ZORAVEL_ASSETS_DIR) + "/templates/WaterSegment.json");
  auto segment = nlohmann::json::parse(in, nullptr, false);
  std::string sprite;
  for (const auto& c : segment.value("components", nlohmann::json::array()))
    if (c.value("type", "") == "MeshRenderer") sprite = c.value("sprite", "");
  ASSERT_FALSE(sprite.empty());
  for (float height : {180.0f, 720.0f, 1600.0f}) {
    auto tex = engine::SpriteCache::Get(sprite, height);
    ASSERT_TRUE(tex) << sprite;
    const engine::Bitmap& img = tex->image();
    for (int y = 0; y < img.height; y += std::max(1, img.height / 50))
      for (int x : {0, img.width - 1}) ASSERT_EQ(img.pixel(x, y)[3], 255) << "pixel " << x << "," << y << " at height " << height;
  }
}

}  // namespace
