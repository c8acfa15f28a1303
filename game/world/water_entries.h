// Which of the sea's segments each body is in, step by step, so that the sea splashes once per
// segment a body enters. Every segment has a splash box: as wide as the segment, from 1.25 below
// to 0.25 above its left node, moving with the node; a collider is in it when its shape comes
// within the physics' rounding of the box (0.01 on either side), as a trigger box of the physics
// would see it: with the body where it was when the step began (the physics tells which triggers
// are touched at the start of a step, and the body's velocity at its end). Segments are numbered
// along the sea (the surface's firstNode + index), so the strip moving under a body resting in
// the water makes no new entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/world/body_outline.h"
#include "game/world/water_surface.h"

namespace engine {
class Collider2D;
}

namespace zoravel {

class WaterEntries {
 public:
  static constexpr float kBoxBelow = 1.25f;  // how far a segment's splash box reaches below its node
  static constexpr float kBoxAbove = 0.25f;  // ... and above it

  // The segments the outline is in, by their numbers along the sea, ascending.
  static void Covered(const BodyOutline& outline, const WaterSurface& surface, std::vector<long long>& out);

  // A physics step begins: a collider not seen in the step before has left the sea.
  void BeginStep();
  // How the body moved in the step: its centre of mass and velocities at the end of it.
  struct Motion {
    engine::Vec2 centre, velocity;
    float radiansPerSecond = 0;
    float seconds = 0;  // the step's length
  };
  // Looks at the collider once per step (false when it was already seen in this one): `entered`
  // receives the numbers of the segments it was in when the step began and was not in at the step
  // before. A body asleep keeps the segments it had and enters none, as the physics wakes nothing
  // for a trigger.
  bool See(const engine::Collider2D& collider, bool asleep, const Motion& motion, const WaterSurface& surface,
           std::vector<long long>& entered);
  // Whether the collider has been looked at in this step already (See would do nothing).
  bool SeenInThisStep(const engine::Collider2D& collider) const;
  // The same two with the collider looked up once: Find tells where its entry is or goes (false:
  // seen in this step already), and See at that place, with nothing else seen in between.
  bool Find(const engine::Collider2D& collider, size_t& at) const;
  void See(size_t at, const engine::Collider2D& collider, bool asleep, const Motion& motion, const WaterSurface& surface,
           std::vector<long long>& entered);
  // Forgets every collider (the sea was made again).
  void Clear() {
    entries_.clear();
    for (Recent& r : recent_) r = Recent{};
  }
  size_t watched() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t collider = 0;  // serial
    long long step = 0;     // when last seen
    std::vector<long long> segments;
    BodyOutline outline;
  };
  std::vector<Entry> entries_;  // in the order of their colliders' serials
  // The colliders looked at lately, by serial: a collider in two of the sea's triggers is handed
  // over twice a step, and the second time is told apart here without a search.
  struct Recent {
    uint64_t collider = 0;
    long long step = -1;
  };
  static constexpr size_t kRecent = 64;
  Recent recent_[kRecent];
  std::vector<long long> covered_;
  long long step_ = 0;
};

}  // namespace zoravel
