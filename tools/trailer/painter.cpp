/*
 * Paints directly into RGBA bitmaps, one pixel at a time. Every drawing function ends in Put,
 * which mixes a colour over what is already there, so the order of calls decides what lies in
 * front. Shapes and pictures are clipped to the bitmap and may lie partly or wholly outside it.
 */
#include "trailer/painter.h"

#include <algorithm>
#include <cmath>

namespace trailer {

namespace {

// t must be within 0..1 for the result to fit a byte; Put and Mix clamp it first.
uint8_t Lerp(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
}

void Put(uint8_t* p, Rgb c, float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  p[0] = Lerp(p[0], c.r, alpha);
  p[1] = Lerp(p[1], c.g, alpha);
  p[2] = Lerp(p[2], c.b, alpha);
  // The target always ends up opaque, whatever alpha was blended in.
  p[3] = 255;
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}

void FillGradient(engine::Bitmap& dst, Rgb top, Rgb bottom) {
  for (int y = 0; y < dst.height; ++y) {
    // The max avoids dividing by zero on a bitmap one row high.
    const Rgb c = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(1, dst.height - 1)));
    for (int x = 0; x < dst.width; ++x) Put(dst.pixel(x, y), c, 1);
  }
}

// The two weights add up to 1, so the line stays within amplitude of level: 200 and 5 give
// 195..205. Callers can use it to float things on the same waves FillSea draws.
float SeaLevelAt(float x, float level, float amplitude, float phase) {
  return level + amplitude * (0.7f * std::sin(x * 0.035f + phase) + 0.3f * std::sin(x * 0.083f - phase * 1.7f));
}

void FillSea(engine::Bitmap& dst, float level, float amplitude, float phase, Rgb surface, Rgb deep) {
  const Rgb foam{236, 248, 255};
  for (int x = 0; x < dst.width; ++x) {
    const float top = SeaLevelAt(static_cast<float>(x), level, amplitude, phase);
    for (int y = std::max(0, static_cast<int>(top)); y < dst.height; ++y) {
      const float depth = (static_cast<float>(y) - top) / std::max(1.0f, static_cast<float>(dst.height) - top);
      const Rgb c = depth < 0.04f ? foam : Mix(surface, deep, depth);
      // The top row is blended by how much of it the water covers: a surface at 200.25 paints row
      // 200 at 0.75, which smooths the edge.
      Put(dst.pixel(x, y), c, y == static_cast<int>(top) ? 1 - (top - std::floor(top)) : 1);
    }
  }
}

void FillDisc(engine::Bitmap& dst, float cx, float cy, float radius, Rgb colour, float alpha) {
  const int x0 = std::max(0, static_cast<int>(cx - radius - 1)), x1 = std::min(dst.width - 1, static_cast<int>(cx + radius + 1));
  const int y0 = std::max(0, static_cast<int>(cy - radius - 1)), y1 = std::min(dst.height - 1, static_cast<int>(cy + radius + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Coverage falls from 1 to 0 across one pixel around the rim: for radius 4 it is 0.5 at
      // distance 4 and 0 at 4.5.
      const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      if (cover > 0) Put(dst.pixel(x, y), colour, cover * alpha);
    }
}

void Blend(engine::Bitmap& dst, const engine::Bitmap& src, int x, int y, float alpha, Rgb tint) {
  for (int sy = 0; sy < src.height; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= dst.height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dst.width) continue;
      const uint8_t* s = src.pixel(sx, sy);
      if (s[3] == 0) continue;
      // A tint of 255 keeps a channel, and white art takes on the tint's own colour.
      const Rgb c{static_cast<uint8_t>(s[0] * tint.r / 255), static_cast<uint8_t>(s[1] * tint.g / 255),
                  static_cast<uint8_t>(s[2] * tint.b / 255)};
      Put(dst.pixel(dx, dy), c, alpha * static_cast<float>(s[3]) / 255.0f);
    }
  }
}

void Fade(engine::Bitmap& dst, Rgb colour, float alpha) {
  if (alpha <= 0) return;
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) Put(dst.pixel(x, y), colour, alpha);
}

}  // namespace trailer
