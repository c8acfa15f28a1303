// Lines drawn over the scene while developing; cleared after every frame's drawing.
#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace engine {

struct DebugLine {
  Vec3 from, to;
  Color color;
};

class DebugLines {
 public:
  static void Add(Vec3 from, Vec3 to, Color color = Color::white()) { lines().push_back({from, to, color}); }
  static std::vector<DebugLine>& lines() {
    static std::vector<DebugLine> list;
    return list;
  }
};

}  // namespace engine
