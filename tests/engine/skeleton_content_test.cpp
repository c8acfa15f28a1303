// Every skeleton the game ships (assets/skeletons/*.json) reads without error, and every picture it
// names exists. The test figure of the fixtures is held to the same rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/assets.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads each .json file directly inside root/skeletons and collects every problem as text instead
// of stopping at the first, so one run reports them all. Both tests pass their asset root here and
// expect an empty list.
std::vector<std::string> CheckFolder(const std::string& root) {
  std::vector<std::string> problems;
  fs::path folder = fs::path(root) / "skeletons";
  std::error_code ec;
  // The error_code overload gives false for a missing folder instead of throwing, and the list
  // comes back empty.
  if (!fs::is_directory(folder, ec)) return problems;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // Subfolders are not entered, so a picture folder such as critter is one entry and is skipped
    // here.
    if (entry.path().extension() != ".json") continue;
    std::string name = entry.path().filename().string();
    // the fixtures' bad examples
    if (name == "broken.json" || name == "truncated.json" || name == "critter_missing_part.json") continue;
    auto text = engine::Assets::ReadText(entry.path());
    if (!text) {
      problems.push_back(name + ": unreadable");
      continue;
    }
    std::string error;
    auto data = engine::SkeletonData::Parse(*text, name, error);
    if (!data) {
      problems.push_back(name + ": " + error);
      continue;
    }
    // Picture paths are relative to the asset root, not to the skeletons folder.
    for (const auto& slot : data->slots)
      for (const auto& a : slot.attachments)
        if (!fs::exists(fs::path(root) / a.image)) problems.push_back(name + ": missing picture " + a.image);
  }
  return problems;
}

TEST(SkeletonContent, ShippedSkeletonsReadAndTheirPicturesExist) {
  auto problems = CheckFolder(testing_support::GameAssets());
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(SkeletonContent, TestFigureReadsAndItsPicturesExist) {
  auto problems = CheckFolder(testing_support::FixtureAssets());
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // CheckFolder looks only for pictures that a skeleton names; this one is required whatever the
  // file says.
  EXPECT_TRUE(fs::exists(fs::path(testing_support::FixtureAssets()) / "skeletons/critter/eye_closed.svg"));
}

}  // namespace
