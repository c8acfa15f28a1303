// The size an SVG declares, read before it is drawn: a file that asks for more than the caps is
// turned away without being rasterised.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/image/bitmap.h"
#include "engine/render/svg_size.h"
#include "engine/render/texture.h"
#include "support/render_fixture.h"

using engine::DeclaredSvgSize;
using engine::Vec2;

namespace {

TEST(SvgSize, WhatTheSvgElementsDeclare) {
  struct Case {
    const char* text;
    std::optional<Vec2> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="5000" height="9"/></svg>)",
       Vec2{120, 80}},
      {R"(<svg width='2in' height="72pt" stroke-width="900">)", Vec2{192, 96}},
      {R"(<svg viewBox="0 0 300 150"></svg>)", Vec2{300, 150}},
      {R"(<svg width="40" viewBox="-5,-5 300 150"/>)", Vec2{40, 150}},
      {R"(<svg style="width: 50px; height:20px">)", Vec2{50, 20}},
      {R"(<svg width="10" height="10"><svg width="12100" height="3"/></svg>)", Vec2{12100, 10}},
      {R"(<svg width="10" width="20000" height="10">)", Vec2{20000, 10}},
      {R"(<svgfoo width="99999" height="99999"/><svg width="1" height="2">)", Vec2{1, 2}},
      {R"(<svg width="100%" height="10">)", std::nullopt},
      {R"(<svg width="3em" height="10">)", std::nullopt},
      {R"(<svg width="-4" height="10">)", std::nullopt},
      {R"(<svg width="wide" height="10">)", std::nullopt},
      {R"(<svg width="10">)", std::nullopt},
      {R"(<svg>)", std::nullopt},
      {R"(<svg xmlns="<htsvgt)", std::nullopt},
      {"no element at all", std::nullopt},
  };
  for (const Case& c : cases) {
    auto size = DeclaredSvgSize(c.text);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.text;
    if (size) {
      EXPECT_NEAR(size->x, c.size->x, 1e-3) << c.text;
      EXPECT_NEAR(size->y, c.size->y, 1e-3) << c.text;
    }
  }
}

class SvgSprites : public testing_support::RenderTest {};

// Found by the SVG fuzz target: a second <svg> element of 12100 px by 24000 px made the loader
// rasterise gigabytes to learn the size it then refused.
TEST_F(SvgSprites, AnOversizedSvgIsRefusedByTheSizeItDeclaresWithOneWarning) {
  engine::LogCapture log;
  EXPECT_FALSE(engine::SpriteCache::NaturalSize("art/oversized.svg"));
  EXPECT_EQ(engine::SpriteCache::Get("art/oversized.svg", 100), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << log.Text();
  EXPECT_TRUE(log.Contains("art/oversized.svg\" declares no size in pixels, or one over 8192 px a side")) << log.Text();
  EXPECT_TRUE(engine::SpriteCache::NaturalSize("art/green.svg")) << "art that fits still loads";
}

// Found by the SVG fuzz target: a picture 880 wide and a sliver tall, drawn at a height, came out
// about 95 million pixels wide per pixel of height (gigabytes). It is drawn within the caps instead.
TEST_F(SvgSprites, APictureFarWiderThanTallStaysWithinTheCapsAtAnyHeight) {
  engine::LogCapture quiet;
  for (float height : {1.0f, 36.0f, 360.0f, 2000.0f}) {
    SCOPED_TRACE(height);
    auto texture = engine::SpriteCache::Get("art/far_wider_than_tall.svg", height);
    ASSERT_NE(texture, nullptr);
    EXPECT_LE(texture->width(), engine::kMaxImageSide);
    EXPECT_TRUE(engine::ImageSizeAcceptable(texture->width(), texture->height()));
  }
}

// Found by the SVG fuzz target: a width attribute the size check reads as 5 px and the loader as
// three million made the loader rasterise 1.2 GB at the file's own size. The file is drawn no
// larger than the size the check let through.
TEST_F(SvgSprites, ASvgIsDrawnNoLargerThanTheSizeItDeclares) {
  engine::LogCapture quiet;
  const auto natural = engine::SpriteCache::NaturalSize("art/width_read_two_ways.svg");
  ASSERT_TRUE(natural) << quiet.Text();
  EXPECT_LE(natural->x, 5.0f);
  EXPECT_LE(natural->y, 100.0f);
  const auto consistent = engine::SpriteCache::NaturalSize("art/green.svg");
  ASSERT_TRUE(consistent);
  EXPECT_EQ(consistent->x, 100.0f) << "a file read alike by both keeps its own size";
  EXPECT_EQ(consistent->y, 100.0f);
}

}  // namespace
