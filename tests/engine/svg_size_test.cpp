// The size an SVG declares, read before it is drawn: a file that asks for more than the caps is
// turned away without being rasterised.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/image/bitmap.h"
#include "engine/render/svg_size.h"
#include "engine/render/texture.h"
#include "support/render_fixture.h"

using engine::DeclaredSvgSize;
using engine::PlainSvgSize;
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

// The size the SVG loader itself reads, drawing the text at its own size (small texts only).
std::optional<Vec2> LoaderSize(std::string_view text) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) return std::nullopt;
  const Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return size;
}

// A sprite whose size is read from its text is never drawn to learn it, so the text is taken at
// its word only where the loader reads it the same; everything it might read otherwise is left to
// the drawing. The loader is asked for each size taken.
TEST(SvgSize, APlainSizeIsTakenOnlyWhereTheLoaderReadsTheSame) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    std::optional<Vec2> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" viewBox="0 0 120 80"><rect width="5000" height="9"/></svg>)"sv,
       Vec2{120, 80}},
      {R"(<?xml version="1.0"?><!-- drawn by hand --><svg height='30px' width="12"></svg>)"sv, Vec2{12, 30}},
      {"<svg\n\twidth = \"7\"\theight=\"9\"/>"sv, Vec2{7, 9}},
      // What the loader reads otherwise, or may.
      {R"(<svg  with="0" height="100" width=5"3030032 "><)"sv, std::nullopt},   // a value without quotes
      {R"(<svg viewBox="0" width="12" height="7">)"sv, std::nullopt},           // a viewBox it stops at
      {R"(<svg width="10" width="20" height="10">)"sv, std::nullopt},
      {R"(<svg width="10" height="10"><svg width="30" height="3"/></svg>)"sv, std::nullopt},
      {R"(<!-- <svg width="1" height="1"> --><svg width="10" height="10">)"sv, std::nullopt},
      {R"(<!-- a > b <defs> --><svg width="10" height="10">)"sv, std::nullopt},
      {R"(<g><svg width="10" height="10">)"sv, std::nullopt},
      {R"(<g <svg width="10" height="10">)"sv, std::nullopt},
      {"\0<svg width=\"10\" height=\"10\">"sv, std::nullopt},
      {R"(<svg style="width:10px;height:10px">)"sv, std::nullopt},
      {R"(<svg width=" 10" height="10">)"sv, std::nullopt},
      {R"(<svg width="10.5" height="10">)"sv, std::nullopt},
      {R"(<svg width="10pt" height="10">)"sv, std::nullopt},
      {R"(<svg width="1e1" height="10">)"sv, std::nullopt},
      {R"(<svg width="0" height="10" viewBox="0 0 4 10">)"sv, std::nullopt},
      {R"(<svg width="123456" height="10">)"sv, std::nullopt},
      {R"(<svg svg:width="10" height="10" viewBox="0 0 9 10">)"sv, std::nullopt},
      {R"(<svgx width="10" height="10">)"sv, std::nullopt},
      {R"(<svg width="10" height="10")"sv, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string shown(c.text);
    const auto size = PlainSvgSize(c.text);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << shown;
    if (!size) continue;
    EXPECT_EQ(*size, *c.size) << shown;
    EXPECT_EQ(LoaderSize(c.text), size) << shown;
    EXPECT_EQ(DeclaredSvgSize(c.text), size) << "the size check reads it alike: " << shown;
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

// A sprite that declares its size plainly is not drawn to learn it; the size it declares is the
// one its drawn steps keep.
TEST_F(SvgSprites, ASizeDeclaredPlainlyIsThePictureOwnAndTheShapeItIsDrawnIn) {
  engine::LogCapture log;
  for (const char* art : {"art/halves.svg", "art/sea_body.svg", "art/boat.svg"}) {
    SCOPED_TRACE(art);
    const auto natural = engine::SpriteCache::NaturalSize(art);
    ASSERT_TRUE(natural);
    const auto drawn = engine::SpriteCache::Get(art, natural->y);
    ASSERT_NE(drawn, nullptr);
    EXPECT_NEAR(static_cast<float>(drawn->width()) / static_cast<float>(drawn->height()), natural->x / natural->y,
                2.0f / static_cast<float>(drawn->height()));
  }
  EXPECT_EQ(*engine::SpriteCache::NaturalSize("art/halves.svg"), (Vec2{200, 100}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.Text();
}

}  // namespace
