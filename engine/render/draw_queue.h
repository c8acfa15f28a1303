// The renderer calls of a frame, run at once or kept until something reads the frame.
//
// In a window every call goes straight to SDL: the frame is shown. Without a display (the headless
// runner, tests, benchmarks) nothing looks at most frames, so the calls are kept, in order, with
// the textures they use, and run only when the frame is read (RenderDevice::ReadFrame: a
// screenshot, a capture, a test's pixel check). Everything that decides what a frame shows (the
// drawables, hooks, canvases and caches) runs every frame as before; only the rasterising waits,
// so a frame read at the end is exactly the frame that drawing it at once would have given. A
// frame that nobody reads is dropped when the next one starts.
#pragma once

#include <SDL.h>

namespace engine {

class Texture;

class DrawQueue {
 public:
  // Whether calls are kept until the frame is read (the headless renderer) or run at once.
  static void SetKeeping(bool keep);
  static bool keeping();
  // A frame's drawing starts: the calls kept for the last frame (never read) are dropped.
  static void BeginFrame();
  // Runs every kept call; later calls of this frame run at once, since the frame is being read.
  static void Flush();
  // Forgets every kept call (the renderer is going away).
  static void Drop();
  // Calls kept and not yet run (tests).
  static int keptCount();

  static void SetViewport(const SDL_Rect* rect);
  // Within the viewport; nullptr for none.
  static void SetClip(const SDL_Rect* rect);
  static void SetDrawColor(SDL_Color color);
  static void SetDrawBlendMode(SDL_BlendMode mode);
  static void Clear();
  static void FillRect(const SDL_FRect& rect);
  // A texture's tint, alpha and blending, as the next copies and triangles with it use them.
  static void SetTextureModes(Texture& texture, SDL_Color mod, SDL_BlendMode mode);
  static void Geometry(Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
  // angle in degrees; a plain copy when angle is 0 and nothing is flipped.
  static void Copy(Texture& texture, const SDL_FRect& dst, double angle, SDL_RendererFlip flip);
};

}  // namespace engine
