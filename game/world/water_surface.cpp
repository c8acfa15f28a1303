#include "game/world/water_surface.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/rounding.h"
#include "game/util/array_extensions.h"

namespace zoravel {

namespace {
// A number of shifts as a node count (a jump past any real sea is held at a still huge count).
long long Count(double shifts) { return static_cast<long long>(std::clamp(shifts, -1e15, 1e15)); }
}  // namespace

void WaterSurface::Spawn(float Left, float Width, float Top, float Bottom) {
  const int E = std::isfinite(Width) ? 5 * engine::RoundToInt(Width) : 0;
  xpositions.clear();
  ypositions.clear();
  velocities.clear();
  accelerations.clear();
  left = Left;
  bottom = Bottom;
  baseheight = Top;
  firstNode = 0;
  if (E < 1 || !std::isfinite(Left)) {
    engine::Log::Warn("water: a strip ", Width, " units wide has no segment; the sea stays empty");
    meshWidth = 0;
    return;
  }
  const int N = E + 1;
  meshWidth = Width / static_cast<float>(E);
  xpositions.resize(static_cast<size_t>(N));
  ypositions.assign(static_cast<size_t>(N), Top);
  velocities.assign(static_cast<size_t>(N), 0.0f);
  accelerations.assign(static_cast<size_t>(N), 0.0f);
  xpositions[0] = Left;
  for (int i = 1; i < N; ++i) xpositions[static_cast<size_t>(i)] = xpositions[static_cast<size_t>(i - 1)] + meshWidth;
}

void WaterSurface::setAverage(std::vector<float>& a, std::vector<float>& b) {
  if (a.empty() || b.empty()) return;
  float mean = (a.back() + b.front()) / 2;
  a.back() = mean;
  b.front() = mean;
}

void WaterSurface::JoinSeams(WaterSurface* l, WaterSurface& self, WaterSurface* r) {
  if (l) {
    setAverage(l->ypositions, self.ypositions);
    setAverage(l->velocities, self.velocities);
    setAverage(l->accelerations, self.accelerations);
  }
  if (r) {
    setAverage(self.ypositions, r->ypositions);
    setAverage(self.velocities, r->velocities);
    setAverage(self.accelerations, r->accelerations);
  }
}

namespace {

// Nodes worked in blocks of this many: a fixed count per block lets the compiler do a block at once.
constexpr size_t kBlock = 8;

// The springs pull every node back towards `rest` and damp it.
void Springs(float* __restrict y, float* __restrict v, float* __restrict acc, size_t n, float rest) {
  size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (size_t j = 0; j < kBlock; ++j) {
      const float a = -(WaterSurface::springconstant * (y[k + j] - rest) + WaterSurface::damping * v[k + j]);
      y[k + j] += v[k + j];
      v[k + j] += a;
      acc[k + j] = a;
    }
  for (; k < n; ++k) {
    const float a = -(WaterSurface::springconstant * (y[k] - rest) + WaterSurface::damping * v[k]);
    y[k] += v[k];
    v[k] += a;
    acc[k] = a;
  }
}

// One spreading pass over the inner nodes 1 ... n - 2, every pull worked out from `was`, the heights
// before the pass: from the left first, then from the right, on the velocity and on the height alike.
void SpreadInner(float* __restrict y, float* __restrict v, const float* __restrict was, size_t n) {
  constexpr float spread = WaterSurface::spread;
  size_t k = 1;
  for (; k + kBlock < n; k += kBlock) {
    float fromLeft[kBlock], fromRight[kBlock];
    for (size_t j = 0; j < kBlock; ++j) {
      const float here = was[k + j];
      fromLeft[j] = spread * (was[k + j - 1] - here);
      fromRight[j] = spread * (was[k + j + 1] - here);
    }
    for (size_t j = 0; j < kBlock; ++j) {
      v[k + j] = v[k + j] + fromLeft[j] + fromRight[j];
      y[k + j] = was[k + j] + fromLeft[j] + fromRight[j];
    }
  }
  for (; k + 1 < n; ++k) {
    const float here = was[k];
    const float fromLeft = spread * (was[k - 1] - here), fromRight = spread * (was[k + 1] - here);
    v[k] = v[k] + fromLeft + fromRight;
    y[k] = here + fromLeft + fromRight;
  }
}

}  // namespace

void WaterSurface::Step(WaterSurface* leftWater, WaterSurface* rightWater, std::vector<float>* lineHeights) {
  if (empty()) return;
  const size_t N = xpositions.size();
  float* const y = ypositions.data();
  float* const v = velocities.data();
  JoinSeams(leftWater, *this, rightWater);
  Springs(y, v, accelerations.data(), N, baseheight);
  if (lineHeights) lineHeights->assign(y, y + N);
  // Each pass, every node is pulled towards both neighbours by spread x their difference, worked
  // out from the heights before the pass. Those are kept aside by trading the two lists: the pass
  // writes every height anew from them, so nothing needs copying.
  before_.resize(N);
  for (int pass = 0; pass < spreadPasses; ++pass) {
    ypositions.swap(before_);
    float* const to = ypositions.data();
    const float* const was = before_.data();
    {
      const float fromRight = spread * (was[1] - was[0]);
      v[0] += fromRight;
      to[0] = was[0] + fromRight;
    }
    SpreadInner(to, v, was, N);
    {
      const size_t k = N - 1;
      const float fromLeft = spread * (was[k - 1] - was[k]);
      v[k] += fromLeft;
      to[k] = was[k] + fromLeft;
    }
    JoinSeams(leftWater, *this, rightWater);
  }
}

int WaterSurface::NodeIndexAt(float xpos) const {
  if (empty() || !(xpos >= xpositions.front()) || !(xpos <= xpositions.back())) return -1;
  const float span = xpositions.back() - xpositions.front();
  if (span <= 0) return 0;
  int index = engine::RoundToInt((xpos - xpositions.front()) / span * static_cast<float>(nodeCount() - 1));
  if (index < 0) index = 0;
  if (index > nodeCount() - 1) index = nodeCount() - 1;
  return index;
}

bool WaterSurface::Push(float xpos, float velocity) {
  waveSplashed = true;
  int index = NodeIndexAt(xpos);
  if (index < 0) return false;
  float& v = velocities[static_cast<size_t>(index)];
  float nv = v + velocity;
  if (nv > -0.4f && nv < 0.4f) v = nv;
  return true;
}

void WaterSurface::MoveToLeft() {
  if (empty()) return;
  using A = ArrayExtensionMethods;
  A::ShiftToRight(xpositions);
  A::ShiftToRight(ypositions);
  A::ShiftToRight(accelerations);
  A::ShiftToRight(velocities);
  --firstNode;
  xpositions[0] = xpositions[1] - meshWidth;
  ypositions[0] = ypositions[1];
  accelerations[0] = accelerations[1];
  velocities[0] = velocities[1];
}

void WaterSurface::MoveToRight() {
  if (empty()) return;
  using A = ArrayExtensionMethods;
  A::ShiftToLeft(xpositions);
  A::ShiftToLeft(ypositions);
  A::ShiftToLeft(accelerations);
  A::ShiftToLeft(velocities);
  ++firstNode;
  const size_t last = xpositions.size() - 1;
  xpositions[last] = xpositions[last - 1] + meshWidth;
  ypositions[last] = ypositions[last - 1];
  accelerations[last] = accelerations[last - 1];
  velocities[last] = velocities[last - 1];
}

// A move of the strip's whole length or more leaves every node a copy of the edge it came in from:
// that is laid at once instead of node by node, so a far jump of the camera costs no more than a near
// one. The loops are bounded by the shifts the distance needs, as float steps stop adding far out.
void WaterSurface::MoveToLeftUntil(float minX) {
  if (empty() || !std::isfinite(minX) || meshWidth <= 0) return;
  const double shifts = std::ceil((static_cast<double>(xpositions[0]) - minX) / meshWidth);
  if (shifts >= nodeCount()) {
    LayAgain(static_cast<double>(xpositions[0]) - shifts * meshWidth, 0);
    firstNode -= Count(shifts);
    return;
  }
  for (int i = 0; i <= static_cast<int>(shifts) && minX < xpositions[0]; ++i) MoveToLeft();
}

void WaterSurface::MoveToRightUntil(float minX) {
  if (empty() || !std::isfinite(minX) || meshWidth <= 0) return;
  const double shifts = std::ceil((minX - static_cast<double>(xpositions[0])) / meshWidth);
  if (shifts >= nodeCount()) {
    LayAgain(static_cast<double>(xpositions[0]) + shifts * meshWidth, xpositions.size() - 1);
    firstNode += Count(shifts);
    return;
  }
  for (int i = 0; i <= static_cast<int>(shifts) && xpositions[0] < minX; ++i) MoveToRight();
}

void WaterSurface::LayAgain(double newLeft, size_t edge) {
  const float y = ypositions[edge], v = velocities[edge], a = accelerations[edge];
  for (size_t k = 0; k < xpositions.size(); ++k) {
    xpositions[k] = static_cast<float>(newLeft + static_cast<double>(k) * meshWidth);
    ypositions[k] = y;
    velocities[k] = v;
    accelerations[k] = a;
  }
}

void WaterSurface::MoveToRange(float minX) {
  if (empty() || !std::isfinite(minX)) return;
  const float first = xpositions[0];
  if (first - minX > 0.5f) MoveToLeftUntil(minX);
  else if (minX - first > 0.5f) MoveToRightUntil(minX);
}

WaterSurface::Run WaterSurface::WaveRun(int count) const {
  const int N = nodeCount();
  const int half = count / 2;
  Run run{(N - count) / 2 - half, 2 * half};
  // A strip narrower than two runs would put the run outside: keep it inside.
  if (run.start < 0) {
    run.length += run.start;
    run.start = 0;
  }
  if (run.start + run.length > N) run.length = N - run.start;
  if (run.length < 0) run.length = 0;
  return run;
}

}  // namespace zoravel
