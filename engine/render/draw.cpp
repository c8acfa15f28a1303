#include "engine/render/draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
int g_drawCalls = 0;
Vec2 g_viewSize;

SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

thread_local std::vector<SDL_Vertex> t_vertices;

void Submit(SDL_Texture* tex, const std::vector<SDL_Vertex>& v, std::span<const int> indices) {
  if (v.empty()) return;
  SDL_RenderGeometry(RenderDevice::sdl(), tex, v.data(), static_cast<int>(v.size()), indices.empty() ? nullptr : indices.data(),
                     static_cast<int>(indices.size()));
  ++g_drawCalls;
}

// A rounded box as a fan around its centre.
void RoundedFan(Rect r, float radius, Color color) {
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  SDL_Color c = ToSdl(color);
  auto& v = t_vertices;
  v.clear();
  v.push_back({{r.x + r.width / 2, r.y + r.height / 2}, c, {0, 0}});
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
  const int n = static_cast<int>(v.size()) - 1;
  idx.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) {
    idx.push_back(0);
    idx.push_back(1 + i);
    idx.push_back(1 + (i + 1) % n);
  }
  Submit(nullptr, v, idx);
}
}  // namespace

void Draw::Triangles(std::span<const DrawVertex> vertices, std::span<const int> indices, Texture* texture) {
  if (!RenderDevice::active() || vertices.empty()) return;
  SDL_Texture* tex = texture ? texture->sdl() : nullptr;
  if (texture && !tex) return;
  auto& v = t_vertices;
  v.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const DrawVertex& d = vertices[i];
    v[i] = {{d.position.x, d.position.y}, ToSdl(d.color), {d.uv.x, d.uv.y}};
  }
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return;  // a broken mesh draws nothing
  Submit(tex, v, indices);
}

void Draw::Quad(Texture* texture, const Vec2 c[4], Color color, bool flipX, bool flipY) {
  if (!RenderDevice::active()) return;
  SDL_Texture* tex = texture ? texture->sdl() : nullptr;
  if (texture && !tex) return;
  SDL_Color k = ToSdl(color);
  const Vec2 ex = c[1] - c[0], ey = c[3] - c[0];
  const float w = ex.Length(), h = ey.Length();
  const float cross = ex.x * ey.y - ex.y * ey.x;
  // A picture on a rectangle (any turn, mirrored or not) is a copy: exact sampling, and the
  // renderers' fast paths. Only sheared quads go through triangles.
  if (tex && w > 0 && h > 0 && std::fabs(Vec2::Dot(ex, ey)) < 1e-3f * w * h) {
    // Screen y points down: an unmirrored picture has its up edge (c0 -> c3) pointing up, so the
    // cross product of the edges is negative.
    bool mirror = cross > 0;
    int flip = SDL_FLIP_NONE;
    if (flipX != mirror) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    // The right edge's direction gives the turn; when mirrored the picture's x runs the other way.
    Vec2 right = mirror ? -ex : ex;
    double angle = std::atan2(right.y, right.x) * 180.0 / 3.14159265358979;
    Vec2 centre = (c[0] + c[2]) * 0.5f;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_SetTextureColorMod(tex, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(tex, k.a);
    if (std::fabs(angle) < 1e-3 && flip == SDL_FLIP_NONE) SDL_RenderCopyF(RenderDevice::sdl(), tex, nullptr, &dst);
    else SDL_RenderCopyExF(RenderDevice::sdl(), tex, nullptr, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    ++g_drawCalls;
    return;
  }
  float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
  float vb = flipY ? 0.0f : 1.0f, vt = 1.0f - vb;  // bottom and top rows of the picture
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, k, {u0, vb}},
                     {{c[1].x, c[1].y}, k, {u1, vb}},
                     {{c[2].x, c[2].y}, k, {u1, vt}},
                     {{c[3].x, c[3].y}, k, {u0, vt}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(RenderDevice::sdl(), tex, v, 4, idx, 6);
  ++g_drawCalls;
}

void Draw::TexturedQuad(Texture* texture, const Vec2 c[4], Color color) {
  if (!RenderDevice::active() || !texture) return;
  SDL_Texture* tex = texture->sdl();
  if (!tex) return;
  // Sprites drawn as copies leave their tint on the texture; here the vertices carry it.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_Color k = ToSdl(color);
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, k, {0, 1}},
                     {{c[1].x, c[1].y}, k, {1, 1}},
                     {{c[2].x, c[2].y}, k, {1, 0}},
                     {{c[3].x, c[3].y}, k, {0, 0}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(RenderDevice::sdl(), tex, v, 4, idx, 6);
  ++g_drawCalls;
}

void Draw::FillRect(Rect r, Color color) {
  if (!RenderDevice::active()) return;
  SDL_Color k = ToSdl(color);
  SDL_SetRenderDrawBlendMode(RenderDevice::sdl(), SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(RenderDevice::sdl(), k.r, k.g, k.b, k.a);
  SDL_FRect fr{r.x, r.y, r.width, r.height};
  SDL_RenderFillRectF(RenderDevice::sdl(), &fr);
  ++g_drawCalls;
}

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
  Vec2 n{-d.y * width / 2, d.x * width / 2};
  Vec2 c[4] = {a + n, a - n, b - n, b + n};
  Quad(nullptr, c, color);
}

void Draw::FullView(Color color) {
  if (!RenderDevice::active()) return;
  FillRect({0, 0, g_viewSize.x, g_viewSize.y}, color);
}

void Draw::SetViewport(const Rect* r) {
  if (!RenderDevice::active()) return;
  if (r) {
    SDL_Rect sr{static_cast<int>(std::lround(r->x)), static_cast<int>(std::lround(r->y)),
                static_cast<int>(std::lround(r->width)), static_cast<int>(std::lround(r->height))};
    SDL_RenderSetViewport(RenderDevice::sdl(), &sr);
    g_viewSize = {static_cast<float>(sr.w), static_cast<float>(sr.h)};
  } else {
    SDL_RenderSetViewport(RenderDevice::sdl(), nullptr);
    g_viewSize = {static_cast<float>(RenderDevice::width()), static_cast<float>(RenderDevice::height())};
  }
}

Vec2 Draw::viewSize() { return g_viewSize; }
int Draw::drawCallCount() { return g_drawCalls; }
void Draw::ResetCounters() { g_drawCalls = 0; }

}  // namespace engine
