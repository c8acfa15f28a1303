// Low-level drawing into the current view (a camera's viewport, or the whole output). Positions
// are pixels from the view's top-left corner, y down. Every call does nothing without a renderer.
// What lies wholly outside the view is not drawn (of a mesh, each triangle that does); pictures
// known to be opaque, drawn without transparency, are copied without blending. The calls reach
// the renderer through engine/render/draw_queue.h.
#pragma once

#include <span>
#include <vector>

#include "engine/math/vec.h"

namespace engine {

class Texture;

struct DrawVertex {
  Vec2 position;  // pixels
  Color color;
  Vec2 uv;  // texture coordinates, (0, 0) the picture's top-left
};

struct Draw {
  // Triangles; indices may be empty (then every three vertices make one). No face is culled.
  static void Triangles(std::span<const DrawVertex> vertices, std::span<const int> indices, Texture* texture = nullptr);
  // A picture on four corners given counter-clockwise from the bottom-left (as seen unflipped).
  static void Quad(Texture* texture, const Vec2 corners[4], Color color, bool flipX = false, bool flipY = false);
  // A picture on four corners (bottom-left, bottom-right, top-right, top-left of the picture),
  // always as two textured triangles: any turn, mirror, stretch or shear lands exactly where the
  // corners say. The colour tints it (the texture's own tint is reset first).
  static void TexturedQuad(Texture* texture, const Vec2 corners[4], Color color);
  static void FillRect(Rect rect, Color color);  // rect x, y = top-left
  // A rounded box with an outline, for plain interface pieces.
  static void RoundedRect(Rect rect, float radius, Color fill, Color outline = Color::clear(), float outlineWidth = 0);
  // A line of constant width.
  static void Line(Vec2 from, Vec2 to, float width, Color color);
  // The whole current view.
  static void FullView(Color color);

  // Whether the box around these points (pixels) touches the current view: what does not is left
  // out before its picture is even fetched.
  static bool InView(std::span<const Vec2> points);

  // The current view: a camera's viewport, or nullptr for the whole output.
  static void SetViewport(const Rect* outputPixels);
  static Vec2 viewSize();
  // Only the rows [top, bottom) of the current view are drawn until it is lifted (nullptr), or
  // the view changes. What lies outside them is not drawn and not counted.
  static void ClipRows(const float* topAndBottom);
  static int drawCallCount();
  // Pixels covered inside the view by what was drawn (each shape's area on screen, overlaps
  // counted every time): the fill, in screens when divided by the output's pixels.
  static double pixelsDrawn();
  static void ResetCounters();
};

}  // namespace engine
