#include "game/world/water_entries.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/physics/collider2d.h"

namespace zoravel {

using engine::Vec2;

namespace {

// One side of a convex piece, with its span in x.
struct Side {
  Vec2 u, v;
  float left, right;
};

// The sides of a convex piece of n points, the last one closing it.
void SidesOf(const Vec2* p, int n, std::vector<Side>& out) {
  out.clear();
  for (int k = 0; k < n; ++k) {
    const Vec2 u = p[k], v = p[(k + 1) % n];
    out.push_back({u, v, std::min(u.x, v.x), std::max(u.x, v.x)});
  }
}

// The lowest and highest y of a convex piece between x = a and x = b; false if it has none there.
bool HeightsBetween(const std::vector<Side>& sides, float a, float b, float& lo, float& hi) {
  lo = INFINITY;
  hi = -INFINITY;
  for (const Side& s : sides) {
    if (s.right < a || s.left > b) continue;
    const Vec2 u = s.u, v = s.v;
    if (u.x == v.x) {
      lo = std::min({lo, u.y, v.y});
      hi = std::max({hi, u.y, v.y});
      continue;
    }
    const float ta = (a - u.x) / (v.x - u.x), tb = (b - u.x) / (v.x - u.x);
    const float t0 = std::max(0.0f, std::min(ta, tb)), t1 = std::min(1.0f, std::max(ta, tb));
    if (t0 > t1) continue;
    const float y0 = u.y + (v.y - u.y) * t0, y1 = u.y + (v.y - u.y) * t1;
    lo = std::min({lo, y0, y1});
    hi = std::max({hi, y0, y1});
  }
  return lo <= hi;
}

}  // namespace

void WaterEntries::Covered(const BodyOutline& outline, const WaterSurface& surface, std::vector<long long>& out) {
  out.clear();
  const int E = surface.segmentCount();
  const float mw = surface.meshWidth;
  if (E < 1 || !(mw > 0)) return;
  const auto& x = surface.xpositions;
  const auto& y = surface.ypositions;
  const Vec2* pts = outline.points().data();
  thread_local std::vector<Side> sides;  // of the piece at hand, kept for its memory
  for (const BodyOutline::Piece& piece : outline.pieces()) {
    const Vec2* p = pts + piece.first;
    // The piece's rounding and the box's own.
    const float grow = piece.radius + BodyOutline::kSkin;
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int k = 0; k < piece.count; ++k) {
      minX = std::min(minX, p[k].x);
      maxX = std::max(maxX, p[k].x);
      minY = std::min(minY, p[k].y);
      maxY = std::max(maxY, p[k].y);
    }
    const float from = std::floor((minX - grow - x[0]) / mw), to = std::floor((maxX + grow - x[0]) / mw);
    if (!(to >= 0) || !(from <= static_cast<float>(E - 1))) continue;  // beyond the strip (or NaN)
    const int i0 = from < 0 ? 0 : static_cast<int>(from);
    const int i1 = to > static_cast<float>(E - 1) ? E - 1 : static_cast<int>(to);
    if (piece.count > 1) SidesOf(p, piece.count, sides);
    for (int i = i0; i <= i1; ++i) {
      const size_t k = static_cast<size_t>(i);
      const float left = x[k], right = x[k] + mw;
      const float bottom = y[k] - kBoxBelow, top = y[k] + kBoxAbove;
      if (maxY <= bottom - grow || minY >= top + grow) continue;
      bool in = false;
      if (piece.count == 1) {
        const float dx = std::clamp(p[0].x, left, right) - p[0].x;
        const float dy = std::clamp(p[0].y, bottom, top) - p[0].y;
        in = dx * dx + dy * dy < grow * grow;
      } else {
        float lo = 0, hi = 0;
        in = HeightsBetween(sides, left - grow, right + grow, lo, hi) && lo < top + grow && hi > bottom - grow;
      }
      if (in) out.push_back(surface.firstNode + i);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void WaterEntries::BeginStep() {
  ++step_;
  const long long last = step_ - 1;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.step < last; }),
                 entries_.end());
}

bool WaterEntries::See(const engine::Collider2D& collider, bool asleep, const Motion& motion, const WaterSurface& surface,
                       std::vector<long long>& entered) {
  entered.clear();
  Entry* e = nullptr;
  for (Entry& x : entries_)
    if (x.collider == collider.serial()) e = &x;
  if (!e) {
    entries_.emplace_back();
    e = &entries_.back();
    e->collider = collider.serial();
    e->step = step_ - 1;
  } else if (e->step == step_) {
    return false;  // in two of the sea's triggers: already seen in this step
  }
  // Seen in the step before: what it was in then. Otherwise it comes from outside the sea.
  if (e->step != step_ - 1) e->segments.clear();
  e->step = step_;
  if (asleep) return true;
  e->outline.Read(collider);  // a shape it does not know covers nothing
  // Back to where the step began: the physics turned and moved it by its new velocities.
  e->outline.Move(motion.centre, -motion.radiansPerSecond * motion.seconds, motion.velocity * -motion.seconds);
  Covered(e->outline, surface, covered_);
  std::set_difference(covered_.begin(), covered_.end(), e->segments.begin(), e->segments.end(), std::back_inserter(entered));
  e->segments.swap(covered_);
  return true;
}

}  // namespace zoravel
