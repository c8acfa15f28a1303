// Smaller copies of pictures (thumbnails): an integer box filter, so each output pixel is the
// average of a whole block of input pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/bitmap.h"

namespace engine {

// The image shrunk by the smallest whole factor that makes it fit maxWidth x maxHeight (aspect
// kept); a copy when it fits already. Non-positive limits give a copy too.
Bitmap DownscaleToFit(const Bitmap& image, int maxWidth, int maxHeight);

}  // namespace engine
