// The sea's surface as a row of springs: nodes about 0.2 units apart, each pulled back to a rest
// height, with waves spreading from node to node. One step per rendered frame (no time step), so
// the sea moves the same at any frame time. The Water component draws it and feeds it splashes.
#pragma once

#include <cstddef>
#include <vector>

namespace zoravel {

class WaterSurface {
 public:
  static constexpr float springconstant = 0.02f;
  static constexpr float damping = 0.04f;
  static constexpr float spread = 0.05f;
  static constexpr int spreadPasses = 8;

  // Node arrays, index 0 at the left; all of one length N.
  std::vector<float> xpositions, ypositions, velocities, accelerations;
  float baseheight = 0, left = 0, bottom = 0, meshWidth = 0;
  bool waveSplashed = false;
  // The number of node 0 counted along the sea from where it was spawned: one less for every node
  // added at the left, one more for every node added at the right. Node i is the same stretch of
  // the sea as long as firstNode + i stays the same, wherever the strip has moved meanwhile.
  long long firstNode = 0;

  // Builds the nodes: E = 5 x (Width rounded, halves to even) segments, N = E + 1 nodes at rest.
  // A width that gives no segment leaves the surface empty (and inert).
  void Spawn(float Left, float Width, float Top, float Bottom);
  int nodeCount() const { return static_cast<int>(xpositions.size()); }
  int segmentCount() const { return nodeCount() > 0 ? nodeCount() - 1 : 0; }
  bool empty() const { return nodeCount() < 2; }

  // One frame: join the seams with the neighbours (either may be null), springs, then the spreading
  // passes. `lineHeights`, if given, receives the heights after the spring step (what the surface
  // line shows).
  void Step(WaterSurface* leftWater, WaterSurface* rightWater, std::vector<float>* lineHeights = nullptr);

  // Pushes the node nearest to xpos. False if xpos is outside the strip. A push that would make the
  // node's speed reach 0.4 is dropped, not clamped. Marks waveSplashed either way.
  bool Push(float xpos, float velocity);
  // The nearest node to xpos (halves to even), or -1 outside the strip.
  int NodeIndexAt(float xpos) const;
  // The surface height at x, between the two nodes around it; the rest height outside the strip
  // (the sea goes on at rest beyond what is simulated).
  float HeightAt(float x) const {
    if (empty() || !(x >= xpositions.front()) || !(x <= xpositions.back()) || meshWidth <= 0) return baseheight;
    const float f = (x - xpositions.front()) / meshWidth;
    int i = static_cast<int>(f);
    if (i > nodeCount() - 2) i = nodeCount() - 2;
    if (i < 0) i = 0;
    const size_t k = static_cast<size_t>(i);
    float t = (x - xpositions[k]) / (xpositions[k + 1] - xpositions[k]);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return ypositions[k] + (ypositions[k + 1] - ypositions[k]) * t;
  }

  // Keeps the strip's left end near minX by shifting nodes (the strip's length never changes).
  void MoveToRange(float minX);
  void MoveToLeftUntil(float minX);
  void MoveToRightUntil(float minX);
  void MoveToLeft();
  void MoveToRight();

  // The nodes a self-made wave of `count` pushes: [start, start + length). Kept inside the strip.
  struct Run {
    int start = 0, length = 0;
  };
  Run WaveRun(int count) const;

  // Both arrays' touching ends take their mean (last of a, first of b).
  static void setAverage(std::vector<float>& a, std::vector<float>& b);

 private:
  // Every node anew from newLeft on, each a copy of the node at `edge` (what a whole-length shift gives).
  void LayAgain(double newLeft, size_t edge);
  static void JoinSeams(WaterSurface* leftWater, WaterSurface& self, WaterSurface* rightWater);
  std::vector<float> before_;  // the heights before a spreading pass (kept for its memory)
};

}  // namespace zoravel
