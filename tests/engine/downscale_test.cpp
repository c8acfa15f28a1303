// Thumbnails: whole-factor box shrinking that keeps the aspect and averages each block.
#include <gtest/gtest.h>

#include "engine/image/downscale.h"

namespace {

engine::Bitmap Checker(int w, int h) {
  engine::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.pixel(x, y);
      const uint8_t v = ((x + y) % 2) ? 255 : 0;
      p[0] = v, p[1] = 100, p[2] = static_cast<uint8_t>(255 - v), p[3] = 255;
    }
  return b;
}

TEST(DownscaleToFit, ShrinksByTheSmallestWholeFactorThatFits) {
  struct Case {
    int w, h, maxW, maxH, outW, outH;
  };
  const Case cases[] = {
      {1920, 1080, 480, 480, 480, 270},  // factor 4
      {1280, 720, 480, 480, 426, 240},   // factor 3, the remainder column dropped
      {1024, 768, 480, 480, 341, 256},   // tablet shape, factor 3
      {400, 300, 480, 480, 400, 300},    // fits already: a copy
      {64, 36, 0, 480, 64, 36},          // no limit: a copy
      {5, 5000, 480, 480, 1, 454},       // a sliver keeps at least one column
  };
  for (const Case& c : cases) {
    engine::Bitmap out = engine::DownscaleToFit(Checker(c.w, c.h), c.maxW, c.maxH);
    EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h;
    EXPECT_EQ(out.rgba.size(), static_cast<size_t>(out.width) * out.height * 4);
  }
}

TEST(DownscaleToFit, EachPixelIsTheAverageOfItsBlock) {
  engine::Bitmap out = engine::DownscaleToFit(Checker(8, 8), 4, 4);
  ASSERT_EQ(out.width, 4);
  const uint8_t* p = out.pixel(1, 2);
  EXPECT_EQ(p[0], 128);  // (0 + 255 + 255 + 0) / 4, rounded
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[3], 255);
}

// A picture narrower than one box: each box is its own rows of that one column, never pixels of
// the rows after it (or past the end of the picture).
TEST(DownscaleToFit, ABoxWiderThanThePictureAveragesOnlyItsOwnPixels) {
  engine::Bitmap sliver(1, 1000);
  for (int y = 0; y < sliver.height; ++y) {
    uint8_t* p = sliver.pixel(0, y);
    p[0] = (y % 20) < 10 ? 255 : 0, p[1] = 0, p[2] = 0, p[3] = 255;
  }
  engine::Bitmap out = engine::DownscaleToFit(sliver, 100, 100);
  ASSERT_EQ(out.width, 1);
  ASSERT_EQ(out.height, 100);
  for (int y = 0; y < out.height; ++y) EXPECT_EQ(out.pixel(0, y)[0], y % 2 == 0 ? 255 : 0) << y;
}

}  // namespace
