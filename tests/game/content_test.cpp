// The shipped content loads: every scene and template, as the loader reads them.
#include <gtest/gtest.h>

#include "engine/core/content_lint.h"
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

TEST_F(ContentTest, TheLinterCatchesBrokenFiles) {
  engine::Assets::SetRoot(testing_support::FixtureAssets());
  engine::Project::Get().Reload();
  auto problems = engine::LintContent();
  auto has = [&](const std::string& fragment) {
    for (const auto& p : problems)
      if (p.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("scenes/BadType.json: Top/Inner: unknown component type"));
  EXPECT_TRUE(has("scenes/BadField.json"));
  EXPECT_TRUE(has("scenes/BadRef.json"));
  EXPECT_FALSE(has("scenes/A.json"));
}

}  // namespace
