// A clean world for each test, with content from tests/fixtures/assets unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace testing_support {

inline std::string FixtureAssets() { return ZORAVEL_TEST_FIXTURES "/assets"; }
inline std::string GameAssets() { return ZORAVEL_ASSETS_DIR; }

class WorldTest : public ::testing::Test {
 protected:
  explicit WorldTest(std::string assets = FixtureAssets()) : assets_(std::move(assets)) {}
  void SetUp() override {
    engine::Assets::SetRoot(assets_);
    engine::Project::Get().Reload();
    engine::SceneFile::ClearCache();
    engine::World::Get().Reset();
  }
  void TearDown() override { engine::World::Get().Reset(); }

  static engine::World& world() { return engine::World::Get(); }
  // Runs n frames of 1/60 s.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(1.0f / 60.0f);
  }

 private:
  std::string assets_;
};

}  // namespace testing_support
