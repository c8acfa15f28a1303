// A strip of line segments through points, with a width and a colour that run from start to end.
#pragma once

#include <vector>

#include "engine/render/drawable.h"

namespace engine {

class LineRenderer : public Drawable {
 public:
  std::vector<Vec3> positions;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  // Points are world positions; otherwise local to the object.
  bool useWorldSpace = true;
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  // Out-of-range indices are ignored.
  void SetPosition(int index, Vec3 p) {
    if (index >= 0 && static_cast<size_t>(index) < positions.size()) positions[static_cast<size_t>(index)] = p;
  }
  Vec3 GetPosition(int index) const {
    return index >= 0 && static_cast<size_t>(index) < positions.size() ? positions[static_cast<size_t>(index)] : Vec3{};
  }

  Bounds bounds() const override;
  void Draw(const View& view) override;

 private:
  Vec3 World(size_t i) const;
};

}  // namespace engine
