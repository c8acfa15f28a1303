/*
 * Cleans an outline, turns it counter-clockwise, then returns it whole or cuts off one triangle
 * (an ear) at a time until three corners are left. The sign tests for convexity, ears and points
 * inside a triangle hold only for counter-clockwise order, so the reversal must come before them.
 */
#include "engine/physics/polygon_split.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Twice the signed area of o, a, b, positive when they run counter-clockwise: (0,0), (1,0), (0,1)
// gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float SignedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - u.y * v.x;
  }
  return a * 0.5f;
}

bool IsConvex(const std::vector<Vec2>& p) {
  for (size_t i = 0; i < p.size(); ++i)
    if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
  return true;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
}  // namespace

std::vector<std::vector<Vec2>> SplitIntoConvex(const std::vector<Vec2>& outline) {
  std::vector<Vec2> p;
  for (Vec2 v : outline) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    // Compares squared lengths, so points within 0.0001 of the last kept one count as repeats.
    if (p.empty() || (v - p.back()).SqrLength() > 1e-8f) p.push_back(v);
  }
  while (p.size() > 1 && (p.front() - p.back()).SqrLength() <= 1e-8f) p.pop_back();
  if (p.size() < 3) return {};
  float area = SignedArea(p);
  if (std::fabs(area) < 1e-7f) return {};
  if (area < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= 8 && IsConvex(p)) return {p};

  std::vector<std::vector<Vec2>> out;
  std::vector<size_t> idx(p.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero at
      // i = 0.
      size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      Vec2 a = p[ia], b = p[ib], c = p[ic];
      if (Cross(a, b, c) <= 0) continue;  // reflex corner
      bool empty = true;
      // Another corner inside the triangle, or on its edge, means the cut could cross the outline,
      // so this corner has to wait.
      for (size_t k : idx)
        if (k != ia && k != ib && k != ic && InTriangle(p[k], a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // a self-crossing outline: keep what was cut
  }
  // If clipping stopped early, more than three corners remain and nothing is added here.
  if (idx.size() == 3 && Cross(p[idx[0]], p[idx[1]], p[idx[2]]) > 0) out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
  return out;
}

}  // namespace engine
