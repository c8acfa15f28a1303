/*
 * Computes repeatable gradient noise from a shuffled table. The cell around a point picks four
 * corner hashes, each hash picks a gradient, and the four results are blended with eased weights
 * and shifted to 0 ... 1. The table is built on first use and only read after that.
 */
#include "engine/math/noise.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

// A fixed shuffle of 0..255, doubled so that lookups never wrap.
const std::array<int, 512>& Permutation() {
  static const std::array<int, 512> table = [] {
    std::array<int, 512> t{};
    std::array<int, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = i;
    unsigned s = 2166136261u;
    // A Fisher-Yates shuffle from a fixed seed, so each run gets the same noise. The index uses s
    // >> 8 because the low bits of this kind of generator repeat quickly.
    for (int i = 255; i > 0; --i) {
      s = s * 1664525u + 1013904223u;
      int j = static_cast<int>((s >> 8) % static_cast<unsigned>(i + 1));
      std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    for (size_t i = 0; i < 512; ++i) t[i] = p[i & 255];
    return t;
  }();
  return table;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float Grad(int hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float Noise::Perlin(float x, float y) {
  // Infinity and NaN have no cell that could be converted to an integer.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const auto& p = Permutation();
  const float fx = std::floor(x), fy = std::floor(y);
  // The mask wraps negative cells too: -1 becomes 255, so the pattern runs on through zero.
  const int xi = static_cast<int>(static_cast<long long>(fx) & 255), yi = static_cast<int>(static_cast<long long>(fy) & 255);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  // The largest index is 255 + 255 + 1 = 511, the last entry of the doubled table.
  const int aa = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi)];
  const int ab = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi + 1)];
  const int ba = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi)];
  const int bb = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi + 1)];
  const float n = Lerp(Lerp(Grad(aa, dx, dy), Grad(ba, dx - 1, dy), u), Lerp(Grad(ab, dx, dy - 1), Grad(bb, dx - 1, dy - 1), u), v);
  // Gradients of length up to sqrt(2) keep n within about -1 ... 1.
  float r = 0.5f + 0.5f * n;
  return r < 0 ? 0 : (r > 1 ? 1 : r);
}

}  // namespace engine
