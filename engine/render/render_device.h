// The drawing surface: the SDL renderer of the window, or a software renderer drawing into an
// image when there is no display (headless runs, tests, benchmarks). Without either, every draw
// call does nothing and the game runs as before.
//
// The software renderer rasterises only the frames that are read (engine/render/draw_queue.h):
// every frame is prepared as before, and its pixels are made when ReadFrame asks for them.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/image/bitmap.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

class RenderDevice {
 public:
  // A software renderer on an RGBA image of the screen's size (Screen::width x Screen::height).
  static bool InitHeadless();
  // The window's renderer: accelerated with vsync where there is one, else software.
  static bool InitForWindow(SDL_Window* window);
  static void Shutdown();

  static bool active() { return renderer_ != nullptr; }
  static bool headless() { return surface_ != nullptr; }
  static SDL_Renderer* sdl() { return renderer_; }
  // Changes whenever the renderer is made again: textures of an older one must be uploaded anew.
  static uint64_t generation() { return generation_; }
  // Output size in pixels.
  static int width();
  static int height();
  // A headless surface follows Screen's size; called at the start of each drawn frame.
  static void MatchScreenSize();
  // What has been drawn so far in this frame (the whole output), rows top to bottom.
  static std::optional<Bitmap> ReadFrame();
  // Without a display: rasterise only the frames that are read (true, the default), or every
  // frame as it is drawn. Kept across renderers made again; a window always draws every frame.
  static void SetDrawOnlyReadFrames(bool onlyRead);
  static bool drawsOnlyReadFrames() { return onlyReadFrames_; }
  // Runs what this frame has drawn and waits until the renderer has done it (benchmarks).
  static void Finish();
  // Shows the frame (window only).
  static void Present();
  // A name for the log: "software", "opengl", ...
  static const char* backendName();
  // True for the software renderer. It fills shapes that are rectangles on screen as whole-pixel
  // rectangles, rounding each one by itself, so two meshes that share an edge can leave a pixel
  // gap there; the other renderers fill shared edges exactly.
  static bool software() { return software_; }

 private:
  static inline SDL_Renderer* renderer_ = nullptr;
  static inline bool software_ = false;
  static inline bool onlyReadFrames_ = true;
  static inline SDL_Surface* surface_ = nullptr;
  static inline SDL_Window* window_ = nullptr;
  static inline uint64_t generation_ = 1;
};

}  // namespace engine
