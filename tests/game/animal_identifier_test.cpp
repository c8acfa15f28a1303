// The kinds of animal and the levels: their numbers are stored in scenes and saved pictures, so
// none may move; their names are how scenes, skeletons and sound banks spell them.
#include <gtest/gtest.h>

#include "engine/core/field_codec.h"
#include "game/animals/animal_identifier.h"

using zoravel::AnimalIdentifier;
using Type = AnimalIdentifier::Type;
using Level = AnimalIdentifier::Level;

namespace {

TEST(AnimalIdentifierTest, EveryKindKeepsItsNumberAndItsName) {
  struct Case {
    Type type;
    int number;
    const char* name;
  };
  const Case cases[] = {
      {Type::Unnamed, 0, "Unnamed"},     {Type::Brontosaurus, 1, "Brontosaurus"}, {Type::TRex, 8, "TRex"},
      {Type::Kangaroo, 9, "Kangaroo"},   {Type::Chamaleon, 16, "Chamaleon"},      {Type::Elephant, 17, "Elephant"},
      {Type::Lion, 24, "Lion"},          {Type::Penguin, 25, "Penguin"},          {Type::PolarBear, 26, "PolarBear"},
      {Type::Seal, 27, "Seal"},          {Type::Walrus, 28, "Walrus"},            {Type::ArcticFox, 29, "ArcticFox"},
      {Type::SnowyOwl, 30, "SnowyOwl"},  {Type::Reindeer, 31, "Reindeer"},        {Type::Puffin, 32, "Puffin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(c.type), c.number);
    EXPECT_EQ(AnimalIdentifier::TypeName(c.type), c.name);
    // A scene may name the kind or give its number.
    Type read = Type::Unnamed;
    engine::LoadContext ctx;
    std::string err;
    ASSERT_TRUE(engine::FieldCodec<Type>::Read(engine::Json(c.name), read, ctx, err)) << err;
    EXPECT_EQ(read, c.type);
  }
  EXPECT_EQ(AnimalIdentifier::kTypeCount, 33);
  EXPECT_EQ(AnimalIdentifier::TypeName(static_cast<Type>(33)), "Unnamed");

  for (auto [level, number, name] : {std::tuple{Level::Savana, 0, "Savana"}, std::tuple{Level::Dinosaurs, 1, "Dinosaurs"},
                                     std::tuple{Level::Australia, 2, "Australia"}, std::tuple{Level::Pole, 3, "Pole"}}) {
    EXPECT_EQ(static_cast<int>(level), number);
    Level read = Level::Savana;
    engine::LoadContext ctx;
    std::string err;
    ASSERT_TRUE(engine::FieldCodec<Level>::Read(engine::Json(name), read, ctx, err)) << err;
    EXPECT_EQ(read, level);
  }
}

}  // namespace
