// PNG decoding, as the engine reads pictures of its own (art, screenshots, test frames): any bytes must give
// a picture within the size caps of engine/image/bitmap.h, or nothing, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/image/codecs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzzing::Process::Get(), true);
  (void)ready;
  auto image = engine::DecodePng({data, size});
  if (!image) return 0;
  if (!engine::ImageSizeAcceptable(image->width, image->height) ||
      image->rgba.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    std::abort();
  return 0;
}
