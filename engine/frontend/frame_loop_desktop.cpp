#include <SDL.h>

#include "engine/frontend/frame_loop.h"

namespace engine {

int RunFrameLoop(std::function<bool()> step, std::function<void()> finish) {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const double frame = 1.0 / 60.0;
  Uint64 last = SDL_GetPerformanceCounter();
  for (;;) {
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last) / static_cast<double>(freq);
    // 60 frames a second: vsync paces us where the display runs at 60 Hz, the limiter elsewhere.
    if (elapsed < frame - 0.0005) {
      SDL_Delay(static_cast<Uint32>((frame - elapsed) * 1000.0 * 0.9));
      continue;
    }
    last = SDL_GetPerformanceCounter();
    if (!step()) break;
  }
  finish();
  return 0;
}

void ApplyHostDefaults(LaunchOptions&) {}

}  // namespace engine
