// The end-of-frame screen capture: a request made during a frame is served after everything of
// that frame has been drawn, and its callback runs on the main thread with the picture.
#pragma once

#include <functional>
#include <optional>

#include "engine/image/bitmap.h"
#include "engine/math/vec.h"

namespace engine {

class ScreenCapture {
 public:
  // The picture is handed over: a callback may keep it (move it) without copying.
  using Callback = std::function<void(Bitmap&&)>;
  // area in screen pixels (bottom-left origin); an empty area means the whole screen. The
  // callback gets the picture at the end of this frame; without a renderer nothing is delivered
  // and a warning is logged.
  static void Request(Callback done, Rect area = {});
  static int pendingCount();

  // Reads what has been drawn so far; installed by the renderer (nothing without one).
  static inline std::function<std::optional<Bitmap>()> readFrame;

  // Crops to an area given in screen pixels from the bottom-left; clamped to the image.
  static Bitmap Crop(const Bitmap& full, Rect area);
  // Served by the image system at the end of the frame; tests may call it.
  static void ServeRequests();
  static void Reset();
};

}  // namespace engine
