#include "engine/image/downscale.h"

#include <algorithm>
#include <cstdint>

namespace engine {

Bitmap DownscaleToFit(const Bitmap& image, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0 || image.width <= 0 || image.height <= 0) return image;
  const int f = std::max((image.width + maxWidth - 1) / maxWidth, (image.height + maxHeight - 1) / maxHeight);
  if (f <= 1) return image;
  Bitmap out(std::max(1, image.width / f), std::max(1, image.height / f));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < f; ++dy)
        for (int dx = 0; dx < f; ++dx) {
          const uint8_t* p = image.pixel(x * f + dx, y * f + dy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      uint8_t* q = out.pixel(x, y);
      const uint32_t n = static_cast<uint32_t>(f) * static_cast<uint32_t>(f);
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  return out;
}

}  // namespace engine
