// The frame's drawing (render phase, order 30). Without a display nothing is drawn, but the
// interface passes still run, so buttons answer touches in every frontend.
//
// One frame:
//   1. every enabled camera by increasing depth: its viewport filled with its background colour,
//      the world's drawables and skeleton figures of the layers it draws (order in
//      engine/render/drawable.h; figures sort by their own layer and order at queue 3000), the
//      camera passes (world-space canvases), then OnPostRender(camera) of the components on the
//      camera's object (full-view overlays drawn with engine/render/draw.h)
//   2. the screen passes (screen-space canvases), over the whole output
//   3. OnGUI of every component (the immediate-mode screens of engine/render/gui.h)
//   4. the developer lines of engine/render/debug_lines.h, with the main camera; then cleared
// A screen without area (a minimised window) skips the drawing and every camera-dependent pass.
//
// What is not seen is not drawn: the output is cleared only where no camera covers it; whatever
// misses the view is left out (engine/render/draw.h); and the rows that opaque pictures cover
// across the whole view (Drawable::OpaqueRect) are clipped out of the camera's background and of
// what is drawn before those pictures. Without a display the frame's pixels are made only when it
// is read (engine/render/draw_queue.h); everything above still runs every frame.
#pragma once

#include <functional>

#include "engine/render/view.h"

namespace engine {

class Camera;

struct RenderPasses {
  // After a camera's world drawing; order decides between passes (lower first).
  static void AddCameraPass(int order, std::function<void(const Camera&, const View&)> pass);
  // Over the whole output after every camera.
  static void AddScreenPass(int order, std::function<void()> pass);
  // Draws one frame's picture now (the render phase calls it; benchmarks too).
  static void DrawFrame();
};

}  // namespace engine
