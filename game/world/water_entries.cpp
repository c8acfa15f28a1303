#include "game/world/water_entries.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"

namespace zoravel {

using engine::Vec2;

namespace {

// One side of a convex piece, with its span in x and bounds on its heights: every height worked
// out on it below lies above `low` and under `high` (its ends' heights widened by far more than
// the rounding of that work can stray).
struct Side {
  Vec2 u, v;
  float left, right, low, high;
};

// The sides of a convex piece of n points, the last one closing it.
inline Side SideFrom(Vec2 u, Vec2 v) {
  const float margin = 1e-6f * (std::fabs(u.y) + std::fabs(v.y)) + 1e-30f;
  return {u, v, std::min(u.x, v.x), std::max(u.x, v.x), std::min(u.y, v.y) - margin, std::max(u.y, v.y) + margin};
}
void SidesOf(const Vec2* p, int n, std::vector<Side>& out) {
  out.resize(static_cast<size_t>(n));  // written in place: no growth after the first pieces
  Side* o = out.data();
  for (int k = 0; k + 1 < n; ++k) o[k] = SideFrom(p[k], p[k + 1]);
  o[n - 1] = SideFrom(p[n - 1], p[0]);
}

// Whether a convex piece comes into a box between x = a and x = b: its lowest y there under `top`
// and its highest over `bottom`. Its heights there are the ends of each side cut to [a, b]: some
// side must have one under `top` and some side one over `bottom`. A side whose bounds already
// settle a question is not cut; the first sides that settle both end the search.
bool ReachesBetween(const Side* sides, const Side* end, float a, float b, float bottom, float top) {
  bool under = false, over = false;  // some height under top, some height over bottom
  for (; sides != end; ++sides) {
    const Side& s = *sides;
    if (s.right < a || s.left > b) continue;
    // A side reaching into [a, b] has heights there, all within its bounds.
    bool cut = false;
    if (!under) {
      if (s.high < top) under = true;
      else cut = s.low < top;
    }
    if (!over) {
      if (s.low > bottom) over = true;
      else cut = cut || s.high > bottom;
    }
    if (cut) {
      const Vec2 u = s.u, v = s.v;
      float lo, hi;
      if (u.x == v.x) {
        lo = std::min(u.y, v.y);
        hi = std::max(u.y, v.y);
      } else {
        const float ta = (a - u.x) / (v.x - u.x), tb = (b - u.x) / (v.x - u.x);
        const float t0 = std::max(0.0f, std::min(ta, tb)), t1 = std::min(1.0f, std::max(ta, tb));
        if (t0 > t1) continue;
        const float y0 = u.y + (v.y - u.y) * t0, y1 = u.y + (v.y - u.y) * t1;
        lo = std::min(y0, y1);
        hi = std::max(y0, y1);
      }
      under = under || lo < top;
      over = over || hi > bottom;
    }
    if (under && over) return true;
  }
  return false;
}

}  // namespace

void WaterEntries::Covered(const BodyOutline& outline, const WaterSurface& surface, std::vector<long long>& out) {
  out.clear();
  const int E = surface.segmentCount();
  const float mw = surface.meshWidth;
  if (E < 1 || !(mw > 0)) return;
  // Read through plain pointers: the lists written below cannot be taken for the surface's.
  const float* const x = surface.xpositions.data();
  const float* const y = surface.ypositions.data();
  const Vec2* pts = outline.points().data();
  // Each piece's bounds and the segments under them, found by index: the segments are a regular
  // row from x[0]. Kept between calls for their memory.
  struct Span {
    float minX, maxX, minY, maxY, grow;
    int i0, i1;
  };
  thread_local std::vector<Span> spans;
  thread_local std::vector<char> in;  // per segment from `first`: some piece is in its box
  thread_local std::vector<Side> sides;
  spans.assign(outline.pieces().size(), Span{});
  int first = E, last = -1;
  for (size_t n = 0; n < outline.pieces().size(); ++n) {
    const BodyOutline::Piece& piece = outline.pieces()[n];
    const Vec2* p = pts + piece.first;
    Span& sp = spans[n];
    // The piece's rounding and the box's own.
    sp.grow = piece.radius + BodyOutline::kSkin;
    sp.minX = INFINITY, sp.maxX = -INFINITY, sp.minY = INFINITY, sp.maxY = -INFINITY;
    for (int k = 0; k < piece.count; ++k) {
      sp.minX = std::min(sp.minX, p[k].x);
      sp.maxX = std::max(sp.maxX, p[k].x);
      sp.minY = std::min(sp.minY, p[k].y);
      sp.maxY = std::max(sp.maxY, p[k].y);
    }
    const float from = std::floor((sp.minX - sp.grow - x[0]) / mw), to = std::floor((sp.maxX + sp.grow - x[0]) / mw);
    sp.i0 = 0, sp.i1 = -1;
    if (!(to >= 0) || !(from <= static_cast<float>(E - 1))) continue;  // beyond the strip (or NaN)
    sp.i0 = from < 0 ? 0 : static_cast<int>(from);
    sp.i1 = to > static_cast<float>(E - 1) ? E - 1 : static_cast<int>(to);
    first = std::min(first, sp.i0);
    last = std::max(last, sp.i1);
  }
  if (last < first) return;
  // One piece gives its segments in order as it goes; several are marked, then read in order.
  const bool one = outline.pieces().size() == 1;
  const long long base = surface.firstNode;
  if (!one) in.assign(static_cast<size_t>(last - first + 1), 0);
  for (size_t n = 0; n < outline.pieces().size(); ++n) {
    const BodyOutline::Piece piece = outline.pieces()[n];
    const Span sp = spans[n];  // copies: kept in registers while `out` grows
    if (sp.i1 < sp.i0) continue;
    const Vec2* p = pts + piece.first;
    const float grow = sp.grow;
    if (piece.count > 1) SidesOf(p, piece.count, sides);
    const Side* const sidesBegin = sides.data();
    const Side* const sidesEnd = sidesBegin + (piece.count > 1 ? sides.size() : 0);
    char* const marks = one ? nullptr : in.data();
    for (int i = sp.i0; i <= sp.i1; ++i) {
      if (!one && marks[i - first]) continue;  // another piece is in this box already
      const size_t k = static_cast<size_t>(i);
      const float left = x[k], right = x[k] + mw;
      const float bottom = y[k] - kBoxBelow, top = y[k] + kBoxAbove;
      if (sp.maxY <= bottom - grow || sp.minY >= top + grow) continue;
      bool inBox;
      if (piece.count == 1) {
        const float dx = std::clamp(p[0].x, left, right) - p[0].x;
        const float dy = std::clamp(p[0].y, bottom, top) - p[0].y;
        inBox = dx * dx + dy * dy < grow * grow;
      } else {
        inBox = ReachesBetween(sidesBegin, sidesEnd, left - grow, right + grow, bottom - grow, top + grow);
      }
      if (!inBox) continue;
      if (one) out.push_back(base + i);
      else marks[i - first] = 1;
    }
  }
  if (one) return;
  for (int i = first; i <= last; ++i)
    if (in[static_cast<size_t>(i - first)]) out.push_back(base + i);
}

void WaterEntries::BeginStep() {
  ++step_;
  const long long last = step_ - 1;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.step < last; }),
                 entries_.end());
}

// The entries stay in the order of their colliders' serials, looked up by halving.
namespace {
template <class It>
It EntryAt(It begin, It end, uint64_t serial) {
  return std::lower_bound(begin, end, serial, [](const auto& e, uint64_t s) { return e.collider < s; });
}
}  // namespace

bool WaterEntries::Find(const engine::Collider2D& collider, size_t& at) const {
  const uint64_t serial = collider.serial();
  const Recent& r = recent_[serial % kRecent];
  if (r.collider == serial && r.step == step_) return false;
  const auto it = EntryAt(entries_.begin(), entries_.end(), serial);
  at = static_cast<size_t>(it - entries_.begin());
  return !(it != entries_.end() && it->collider == serial && it->step == step_);
}

bool WaterEntries::SeenInThisStep(const engine::Collider2D& collider) const {
  size_t at;
  return !Find(collider, at);
}

bool WaterEntries::See(const engine::Collider2D& collider, bool asleep, const Motion& motion, const WaterSurface& surface,
                       std::vector<long long>& entered) {
  size_t at;
  if (!Find(collider, at)) {
    entered.clear();
    return false;  // in two of the sea's triggers: already seen in this step
  }
  See(at, collider, asleep, motion, surface, entered);
  return true;
}

void WaterEntries::See(size_t at, const engine::Collider2D& collider, bool asleep, const Motion& motion,
                       const WaterSurface& surface, std::vector<long long>& entered) {
  entered.clear();
  const uint64_t serial = collider.serial();
  Entry* e = nullptr;
  if (at == entries_.size() || entries_[at].collider != serial) {
    e = &*entries_.emplace(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    e->collider = serial;
    e->step = step_ - 1;
  } else {
    e = &entries_[at];
  }
  // Seen in the step before: what it was in then. Otherwise it comes from outside the sea.
  if (e->step != step_ - 1) e->segments.clear();
  e->step = step_;
  recent_[serial % kRecent] = Recent{serial, step_};
  if (asleep) return;
  // Back to where the step began: the physics turned and moved it by its new velocities. A shape
  // it does not know covers nothing.
  e->outline.ReadMoved(collider, motion.centre, -motion.radiansPerSecond * motion.seconds, motion.velocity * -motion.seconds);
  Covered(e->outline, surface, covered_);
  // The segments it is in and was not in: both lists ascending, walked side by side (most steps a
  // body stays in the same segments and nothing is written).
  const long long *now = covered_.data(), *const nowEnd = now + covered_.size();
  const long long *was = e->segments.data(), *const wasEnd = was + e->segments.size();
  while (now != nowEnd) {
    if (was == wasEnd || *now < *was) {
      entered.push_back(*now++);
    } else {
      if (!(*was < *now)) ++now;
      ++was;
    }
  }
  e->segments.swap(covered_);
}

}  // namespace zoravel
