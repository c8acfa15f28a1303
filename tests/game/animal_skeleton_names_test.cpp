// The figures hold every animation name their state component plays: the fixtures, each of the
// eight savanna figures in assets/skeletons, and every figure of the prehistoric herd and of the
// Australian herd (a missing figure fails too).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "game/animals/animal_identifier.h"
#include "game/animals/animal_state.h"
#include "game/animals/animation.h"
#include "support/world_fixture.h"

namespace {

std::vector<std::string> Missing(const engine::SkeletonData& data, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (!data.FindAnimation(n)) out.push_back(n);
  return out;
}

std::vector<std::string> TableNames(const zoravel::Animations& table) {
  std::vector<std::string> out;
  for (int v = 1; v <= 8; ++v) out.push_back(table.animationName(static_cast<zoravel::Animation>(v)));
  return out;
}

class FixtureSkeletonNamesTest : public testing_support::WorldTest {};

TEST_F(FixtureSkeletonNamesTest, TheFixtureFiguresHoldTheNamesTheirComponentsPlay) {
  engine::SkeletonData::ClearCache();
  auto savanna = engine::SkeletonData::Load("skeletons/savanna_critter.json");
  auto dino = engine::SkeletonData::Load("skeletons/dino_critter.json");
  ASSERT_TRUE(savanna && dino);
  EXPECT_TRUE(Missing(*savanna, zoravel::AnimalState::AnimationNames()).empty());
  zoravel::Animations plain, green;
  green.modifier = "green";
  EXPECT_TRUE(Missing(*dino, TableNames(plain)).empty());
  EXPECT_TRUE(Missing(*dino, TableNames(green)).empty());
}

class ShippedSkeletonNamesTest : public testing_support::WorldTest {
 protected:
  ShippedSkeletonNamesTest() : WorldTest(testing_support::GameAssets()) {}
};

// What is wrong with the savanna figures of these kinds under the current content root: a missing
// file, one that does not load, or an animation name it lacks.
std::vector<std::string> SavannaFigureProblems(const std::vector<std::string>& kinds) {
  std::vector<std::string> wanted = zoravel::AnimalState::AnimationNames();
  wanted.push_back("swing_blink");  // the menu figure's idle
  std::vector<std::string> problems;
  for (const std::string& kind : kinds) {
    std::string file = kind;
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = "skeletons/" + file + ".json";
    if (!engine::Assets::Exists(engine::Assets::Path(path))) {
      problems.push_back(path + " is missing");
      continue;
    }
    auto data = engine::SkeletonData::Load(path);
    if (!data) {
      problems.push_back(path + " does not load");
      continue;
    }
    for (const auto& n : Missing(*data, wanted)) problems.push_back(path + " lacks \"" + n + "\"");
  }
  return problems;
}

TEST_F(FixtureSkeletonNamesTest, AMissingOrBrokenFigureIsAProblem) {
  engine::SkeletonData::ClearCache();
  engine::LogCapture quiet;  // the broken figure is reported as it loads
  // The fixtures have no elephant, and their "broken" figure does not parse.
  EXPECT_EQ(SavannaFigureProblems({"Elephant", "Broken"}),
            (std::vector<std::string>{"skeletons/elephant.json is missing", "skeletons/broken.json does not load"}));
}

TEST_F(ShippedSkeletonNamesTest, EachSavannaFigureShipsAndHoldsTheSpacedNamesAndTheMenuIdle) {
  engine::SkeletonData::ClearCache();
  for (const auto& p :
       SavannaFigureProblems({"Elephant", "Crocodile", "Zebra", "Hippo", "Giraffe", "Flamingo", "Rhino", "Lion"}))
    ADD_FAILURE() << p;
}

// The herds of the other levels play the table names (and keep the spaced ones too).
TEST_F(ShippedSkeletonNamesTest, EachFigureOfTheOtherHerdsHoldsTheTableNamesAndTheSpacedOnes) {
  engine::SkeletonData::ClearCache();
  using Type = zoravel::AnimalIdentifier::Type;
  const std::vector<Type> kinds = {
      Type::TRex,     Type::Triceratops, Type::Brontosaurus, Type::Stegosaurus, Type::Mammouth,  Type::Spinosaurus,
      Type::Elasmosaurus, Type::Glyptodon,                                                                  // prehistoric
      Type::Kangaroo, Type::Koala,       Type::Platypus,     Type::Kiwi,        Type::Wombat,    Type::Echidna,
      Type::Lemur,    Type::Chamaleon,                                                                      // Australian
      Type::PolarBear, Type::Penguin,    Type::Walrus,       Type::Seal,        Type::Reindeer,  Type::ArcticFox,
      Type::Puffin,   Type::SnowyOwl,                                                                       // polar
  };
  zoravel::Animations plain;
  std::vector<std::string> wanted = TableNames(plain);
  for (const auto& n : zoravel::AnimalState::AnimationNames()) wanted.push_back(n);
  for (Type kind : kinds) {
    // The skeleton of a kind is its type name in lower case ("TRex": skeletons/trex.json).
    std::string file = zoravel::AnimalIdentifier::TypeName(kind);
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = "skeletons/" + file + ".json";
    ASSERT_TRUE(engine::Assets::Exists(engine::Assets::Path(path))) << path;
    auto data = engine::SkeletonData::Load(path);
    ASSERT_TRUE(data) << path;
    for (const auto& n : Missing(*data, wanted)) ADD_FAILURE() << path << " lacks \"" << n << "\"";
  }
}

}  // namespace
