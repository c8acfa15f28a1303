/*
 * Turns shapes into SDL rectangles, picture copies and triangles, leaves out what misses the view,
 * and hands the rest to DrawQueue. Rectangular pictures go out as copies; sheared quads, meshes
 * and rounded boxes go through SubmitGeometry, which culls triangle by triangle. The view size and
 * row clip kept here must match what the queue was told, because culling and pixel counts rest on
 * them. SetViewport therefore comes before any drawing, and ClipRows after it. The counters grow
 * as shapes are submitted, whether the queue runs them at once or keeps them.
 */
#include "engine/render/draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/draw_queue.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
int g_drawCalls = 0;
double g_pixels = 0;
Vec2 g_viewSize;
// These starting values mean that no clip is set; SetViewport compares against exactly them to see
// whether there is one to lift.
float g_clipTop = 0, g_clipBottom = 1e30f;  // rows of the view that are drawn

SDL_Color ToSdl(Color c) {
  // Clamps before scaling, so colours outside 0..1 can't wrap around in a byte. 0.5 gives 127.5,
  // which rounds to 128.
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Scratch buffers reused between calls to save allocations. SubmitGeometry clears t_indices before
// it reads its arguments, so the index span passed to it must not point there; t_vertices is free
// for its callers to fill.
thread_local std::vector<SDL_Vertex> t_vertices;
thread_local std::vector<int> t_indices;

struct Box {
  float x0, y0, x1, y1;
};
// Needs at least one point, since p[0] is read unconditionally. The accessor lets plain points and
// SDL vertices share the loop.
template <class P>
Box BoxOf(const P* p, int n, Vec2 (*at)(const P&)) {
  Box b{at(p[0]).x, at(p[0]).y, at(p[0]).x, at(p[0]).y};
  for (int i = 1; i < n; ++i) {
    Vec2 q = at(p[i]);
    b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
  }
  return b;
}
Vec2 AtVec(const Vec2& v) { return v; }
Vec2 AtVertex(const SDL_Vertex& v) { return {v.position.x, v.position.y}; }
// Whether a box touches the current view (anything wholly outside it is not drawn).
bool BoxInView(const Box& b) {
  // The comparisons are strict: a box that only meets the border from outside counts as out, while
  // a box of no width inside the view still counts as in.
  return b.x1 > 0 && b.y1 > std::max(0.0f, g_clipTop) && b.x0 < g_viewSize.x && b.y0 < std::min(g_viewSize.y, g_clipBottom) &&
         std::isfinite(b.x0) && std::isfinite(b.y0) &&
         std::isfinite(b.x1) && std::isfinite(b.y1);
}

// The area of a convex polygon's part inside the view, in pixels (clipped edge by edge).
double AreaInView(const Vec2* p, int n) {
  // Cutting a convex shape by one straight edge adds at most one corner, so 8 corners and four
  // cuts reach 12 and fit in 16. Points past the eighth are ignored; the callers here pass 3 or 4.
  Vec2 a[16], b[16];
  int m = std::min(n, 8);
  for (int i = 0; i < m; ++i) a[i] = p[i];
  // Walks the outline once for one border, keeping the corners inside and adding a point wherever
  // an edge crosses. The result goes back into a, so each cut works on what the previous one left.
  auto clip = [&](auto inside, auto cross) {
    int k = 0;
    for (int i = 0; i < m; ++i) {
      Vec2 cur = a[i], prev = a[(i + m - 1) % m];
      bool ci = inside(cur), pi = inside(prev);
      // The crossing is stored before the current corner, which keeps the points in order around
      // the outline; the area sum depends on that order.
      if (ci != pi && k < 16) b[k++] = cross(prev, cur);
      if (ci && k < 16) b[k++] = cur;
    }
    m = k;
    for (int i = 0; i < m; ++i) a[i] = b[i];
  };
  const float w = g_viewSize.x, h = std::min(g_viewSize.y, g_clipBottom), top = std::max(0.0f, g_clipTop);
  auto atX = [](float x) {
    // Called only for edges whose ends lie on different sides of x, so the divisor isn't zero.
    // From (-10, 0) to (30, 8) with x = 0, t is 0.25 and the crossing is (0, 2).
    return [x](Vec2 u, Vec2 v) { float t = (x - u.x) / (v.x - u.x); return Vec2{x, u.y + (v.y - u.y) * t}; };
  };
  auto atY = [](float y) {
    return [y](Vec2 u, Vec2 v) { float t = (y - u.y) / (v.y - u.y); return Vec2{u.x + (v.x - u.x) * t, y}; };
  };
  clip([](Vec2 q) { return q.x >= 0; }, atX(0));
  clip([w](Vec2 q) { return q.x <= w; }, atX(w));
  clip([top](Vec2 q) { return q.y >= top; }, atY(top));
  clip([h](Vec2 q) { return q.y <= h; }, atY(h));
  // Shoelace sum over neighbouring corners. Its sign depends on the winding, hence the absolute
  // value at the end; a shape cut away entirely leaves m at 0 and an area of 0.
  double area = 0;
  for (int i = 0; i < m; ++i) {
    const Vec2& u = a[i];
    const Vec2& v = a[(i + 1) % m];
    area += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return std::fabs(area) / 2;
}

// Pictures known to be opaque, drawn untinted or tinted without transparency, are copied without
// blending.
SDL_BlendMode BlendFor(Texture& texture, bool opaqueColour) {
  return texture.opaque() && opaqueColour ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Expects indices already checked against v, as Triangles does; here they are used directly to
// read vertices.
void SubmitGeometry(Texture* texture, const std::vector<SDL_Vertex>& v, std::span<const int> indices) {
  if (v.empty()) return;
  // Only the triangles that touch the view, and the pixels they cover there.
  auto& keep = t_indices;
  keep.clear();
  // Indices left over after the last whole triangle are ignored: 8 of them give n = 6.
  const size_t n = indices.empty() ? v.size() / 3 * 3 : indices.size() / 3 * 3;
  bool all = true;
  double pixels = 0;
  for (size_t t = 0; t < n; t += 3) {
    int i0 = indices.empty() ? static_cast<int>(t) : indices[t];
    int i1 = indices.empty() ? static_cast<int>(t + 1) : indices[t + 1];
    int i2 = indices.empty() ? static_cast<int>(t + 2) : indices[t + 2];
    const SDL_Vertex tri[3] = {v[static_cast<size_t>(i0)], v[static_cast<size_t>(i1)], v[static_cast<size_t>(i2)]};
    // Tests the triangle's box, not its exact shape, so one that passes a corner of the view
    // closely may be kept with an area of 0.
    if (!BoxInView(BoxOf(tri, 3, AtVertex))) {
      all = false;
      continue;
    }
    keep.insert(keep.end(), {i0, i1, i2});
    const Vec2 p[3] = {AtVertex(tri[0]), AtVertex(tri[1]), AtVertex(tri[2])};
    pixels += AreaInView(p, 3);
  }
  if (keep.empty()) return;
  g_pixels += pixels;
  if (texture) {
    bool opaque = true;
    // Blending is chosen for the whole batch: a single vertex with alpha below 255 turns it on.
    // The texture's own tint is set to white because the vertices carry the colour.
    for (const SDL_Vertex& x : v) opaque = opaque && x.color.a == 255;
    DrawQueue::SetTextureModes(*texture, {255, 255, 255, 255}, BlendFor(*texture, opaque));
  }
  // When nothing was culled from an unindexed mesh the vertices go out as they are. Otherwise the
  // kept indices select triangles from the full vertex array, so vertices needn't be moved or
  // renumbered.
  if (all && indices.empty()) DrawQueue::Geometry(texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
  else DrawQueue::Geometry(texture, v.data(), static_cast<int>(v.size()), keep.data(), static_cast<int>(keep.size()));
  ++g_drawCalls;
}

// A rounded box as a fan around its centre.
void RoundedFan(Rect r, float radius, Color color) {
  // Limits the radius to half the shorter side, so opposite corners can't overlap: a 100 by 40 box
  // asked for 30 gets 20. Width and height must not be negative here; RoundedRect checks them.
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  SDL_Color c = ToSdl(color);
  auto& v = t_vertices;
  v.clear();
  v.push_back({{r.x + r.width / 2, r.y + r.height / 2}, c, {0, 0}});
  // Larger corners get more segments: radius 10 gives 5, radius 2 is raised to 3, and 24 or more
  // stays at 12. Radius 0 gives no segments, just one point per corner.
  const int steps = radius > 0 ? std::clamp(static_cast<int>(radius / 2), 3, 12) : 0;
  const float pi = 3.14159265f;
  struct Corner {
    float cx, cy, start;
  } corners[4] = {{r.x + r.width - radius, r.y + r.height - radius, 0},
                  {r.x + radius, r.y + r.height - radius, 0.5f * pi},
                  {r.x + radius, r.y + radius, pi},
                  {r.x + r.width - radius, r.y + radius, 1.5f * pi}};
  // Around the box on screen (y down): bottom-right, bottom-left, top-left, top-right.
  for (const Corner& k : corners)
    for (int i = 0; i <= steps; ++i) {
      float a = k.start + (steps ? 0.5f * pi * i / steps : 0);
      v.push_back({{k.cx + radius * std::cos(a), k.cy + radius * std::sin(a)}, c, {0, 0}});
    }
  std::vector<int> idx;
  // Rim points without the centre, which is vertex 0. The modulo below joins the last rim point to
  // the first: with n = 4 the final triangle is 0, 4, 1.
  const int n = static_cast<int>(v.size()) - 1;
  idx.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) {
    idx.push_back(0);
    idx.push_back(1 + i);
    idx.push_back(1 + (i + 1) % n);
  }
  SubmitGeometry(nullptr, v, idx);
}
}  // namespace

void Draw::Triangles(std::span<const DrawVertex> vertices, std::span<const int> indices, Texture* texture) {
  if (!RenderDevice::active() || vertices.empty()) return;
  if (texture && !texture->sdl()) return;
  // Checked in full before anything is built, because SubmitGeometry reads vertices by these
  // indices.
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return;  // a broken mesh draws nothing
  auto& v = t_vertices;
  v.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const DrawVertex& d = vertices[i];
    v[i] = {{d.position.x, d.position.y}, ToSdl(d.color), {d.uv.x, d.uv.y}};
  }
  SubmitGeometry(texture, v, indices);
}

// Picks between a turned copy and two triangles by the shape of the corners. Without a texture it
// takes the triangle path, which Line relies on.
void Draw::Quad(Texture* texture, const Vec2 c[4], Color color, bool flipX, bool flipY) {
  if (!RenderDevice::active()) return;
  if (texture && !texture->sdl()) return;
  if (!BoxInView(BoxOf(c, 4, AtVec))) return;
  SDL_Color k = ToSdl(color);
  // ex runs along the bottom edge and ey up the left one. Their dot product is compared with w *
  // h, so the right-angle test depends on the angle and not on the size.
  const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
  const float w = ex.Length(), h = ey.Length();
  const float cross = ex.x * ey.y - ex.y * ey.x;
  // A picture on a rectangle (any turn, mirrored or not) is a copy: exact sampling, and the
  // renderers' fast paths. Only sheared quads go through triangles.
  if (texture && w > 0 && h > 0 && std::fabs(Vec2::Dot(ex, ey)) < 1e-3f * w * h) {
    // Screen y points down: an unmirrored picture has its up edge (c0 -> c3) pointing up, so the
    // cross product of the edges is negative.
    bool mirror = cross > 0;
    // The mirror from the corners and the one asked for by flipX cancel each other. Corners
    // (100,50), (0,50), (100,0) give ex = (-100,0), ey = (0,-50) and a cross of 5000: mirrored, so
    // the picture is flipped horizontally and its right edge reversed to give angle 0.
    int flip = SDL_FLIP_NONE;
    if (flipX != mirror) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    // The right edge's direction gives the turn; when mirrored the picture's x runs the other way.
    Vec2 right = mirror ? -ex : ex;
    // With y down, a positive angle turns clockwise, which is also how SDL reads it.
    double angle = std::atan2(right.y, right.x) * 180.0 / 3.14159265358979;
    Vec2 centre = (c[0] + c[2]) * 0.5f;
    // The rectangle before turning; SDL turns it about its middle, so it is centred on the quad.
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    DrawQueue::SetTextureModes(*texture, k, BlendFor(*texture, k.a == 255));
    // Rounding noise would otherwise miss the queue's exact test for 0 and its plain, unturned
    // copy.
    if (std::fabs(angle) < 1e-3) angle = 0;
    DrawQueue::Copy(*texture, dst, angle, static_cast<SDL_RendererFlip>(flip));
    g_pixels += AreaInView(c, 4);
    ++g_drawCalls;
    return;
  }
  // Flips are made by swapping texture coordinates; v = 1 is the picture's bottom row.
  float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
  float vb = flipY ? 0.0f : 1.0f, vt = 1.0f - vb;  // bottom and top rows of the picture
  auto& v = t_vertices;
  v = {{{c[0].x, c[0].y}, k, {u0, vb}},
       {{c[1].x, c[1].y}, k, {u1, vb}},
       {{c[2].x, c[2].y}, k, {u1, vt}},
       {{c[3].x, c[3].y}, k, {u0, vt}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SubmitGeometry(texture, v, idx);
}

// Unlike Quad, draws nothing without a texture. Culling is left to SubmitGeometry.
void Draw::TexturedQuad(Texture* texture, const Vec2 c[4], Color color) {
  if (!RenderDevice::active() || !texture) return;
  if (!texture->sdl()) return;
  // The vertices carry the tint.
  SDL_Color k = ToSdl(color);
  auto& v = t_vertices;
  v = {{{c[0].x, c[0].y}, k, {0, 1}}, {{c[1].x, c[1].y}, k, {1, 1}}, {{c[2].x, c[2].y}, k, {1, 0}}, {{c[3].x, c[3].y}, k, {0, 0}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SubmitGeometry(texture, v, idx);
}

void Draw::FillRect(Rect r, Color color) {
  if (!RenderDevice::active()) return;
  const Vec2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  if (!(r.width > 0 && r.height > 0) || !BoxInView(BoxOf(c, 4, AtVec))) return;
  SDL_Color k = ToSdl(color);
  // SDL also uses this renderer-wide mode for triangles without a texture, so leaving it at NONE
  // would make later translucent shapes opaque.
  DrawQueue::SetDrawBlendMode(k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  DrawQueue::SetDrawColor(k);
  DrawQueue::FillRect(SDL_FRect{r.x, r.y, r.width, r.height});
  // Shapes without a picture blend again.
  if (k.a == 255) DrawQueue::SetDrawBlendMode(SDL_BLENDMODE_BLEND);
  g_pixels += AreaInView(c, 4);
  ++g_drawCalls;
}

// The outline is a full rounded box with the fill laid over it, inset by w on each side. A 100 by
// 40 box with radius 8 and w = 2 gets a 96 by 36 fill with radius 6; if nothing is left inside,
// the outline alone is drawn.
void Draw::RoundedRect(Rect r, float radius, Color fill, Color outline, float w) {
  if (!RenderDevice::active() || r.width <= 0 || r.height <= 0) return;
  if (w > 0 && outline.a > 0) {
    RoundedFan(r, radius, outline);
    r = {r.x + w, r.y + w, r.width - 2 * w, r.height - 2 * w};
    radius = std::max(0.0f, radius - w);
    if (r.width <= 0 || r.height <= 0) return;
  }
  RoundedFan(r, radius, fill);
}

void Draw::Line(Vec2 a, Vec2 b, float width, Color color) {
  Vec2 d = (b - a).Normalized();
  // Half the width to either side: from (0,0) to (10,0) at width 2, n is (0,1) and the corners lie
  // at y = 1 and y = -1.
  Vec2 n{-d.y * width / 2, d.x * width / 2};
  Vec2 c[4] = {a + n, a - n, b - n, b + n};
  Quad(nullptr, c, color);
}

void Draw::FullView(Color color) {
  if (!RenderDevice::active()) return;
  FillRect({0, 0, g_viewSize.x, g_viewSize.y}, color);
}

void Draw::ClipRows(const float* rows) {
  if (!RenderDevice::active()) return;
  if (!rows) {
    g_clipTop = 0, g_clipBottom = 1e30f;
    DrawQueue::SetClip(nullptr);
    return;
  }
  // Rounded first, so that culling and SDL's integer rectangle cut at the same rows: 10.4 to 50.6
  // becomes 10 to 51, 41 rows high.
  g_clipTop = std::round(rows[0]), g_clipBottom = std::round(rows[1]);
  SDL_Rect r{0, static_cast<int>(g_clipTop), static_cast<int>(g_viewSize.x), static_cast<int>(g_clipBottom - g_clipTop)};
  DrawQueue::SetClip(&r);
}

void Draw::SetViewport(const Rect* r) {
  if (!RenderDevice::active()) return;
  // The rows are counted from the old view's top, so they mean nothing in the next one.
  if (g_clipTop != 0 || g_clipBottom != 1e30f) ClipRows(nullptr);
  if (r) {
    SDL_Rect sr{static_cast<int>(std::lround(r->x)), static_cast<int>(std::lround(r->y)),
                static_cast<int>(std::lround(r->width)), static_cast<int>(std::lround(r->height))};
    DrawQueue::SetViewport(&sr);
    // Takes the rounded size, so culling agrees with the viewport SDL really uses.
    g_viewSize = {static_cast<float>(sr.w), static_cast<float>(sr.h)};
  } else {
    DrawQueue::SetViewport(nullptr);
    g_viewSize = {static_cast<float>(RenderDevice::width()), static_cast<float>(RenderDevice::height())};
  }
}

bool Draw::InView(std::span<const Vec2> points) {
  // The empty test must come first, because BoxOf reads the first point.
  return !points.empty() && BoxInView(BoxOf(points.data(), static_cast<int>(points.size()), AtVec));
}

Vec2 Draw::viewSize() { return g_viewSize; }
int Draw::drawCallCount() { return g_drawCalls; }
double Draw::pixelsDrawn() { return g_pixels; }
void Draw::ResetCounters() {
  g_drawCalls = 0;
  g_pixels = 0;
}

}  // namespace engine
