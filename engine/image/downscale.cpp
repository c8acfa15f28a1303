#include "engine/image/downscale.h"

#include <algorithm>
#include <cstdint>

namespace engine {

Bitmap DownscaleToFit(const Bitmap& image, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0 || image.width <= 0 || image.height <= 0) return image;
  const int f = std::max((image.width + maxWidth - 1) / maxWidth, (image.height + maxHeight - 1) / maxHeight);
  if (f <= 1) return image;
  Bitmap out(std::max(1, image.width / f), std::max(1, image.height / f));
  // Each output pixel averages its f x f box of the source, cut at the source's edges: a picture
  // narrower (or lower) than one box still gives its one column (or row).
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int x0 = std::min(x * f, image.width - 1), x1 = std::min(x0 + f, image.width);
      const int y0 = std::min(y * f, image.height - 1), y1 = std::min(y0 + f, image.height);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = image.pixel(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      uint8_t* q = out.pixel(x, y);
      const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  return out;
}

}  // namespace engine
