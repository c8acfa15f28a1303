// Pictures in memory: 8-bit RGBA pixels, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The largest picture any decoder accepts (either side, and in total), so a broken or hostile file
// cannot make us allocate gigabytes.
constexpr int kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = 40'000'000;
// No picture of that size needs more bytes than this in a file, compressed or not.
constexpr uintmax_t kMaxImageFileBytes = 32u << 20;
inline bool ImageSizeAcceptable(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

}  // namespace engine
