// World-wide 2D physics settings and queries.
//
// Settings come from assets/project.json:
//   "physics": { "gravity": [0, -9.81],
//                "ignore": [["Draggable", "UI"], [4, 9], ...] }   // layer pairs that never collide
// (layers by name or number). The table can also be changed at run time.
//
// Queries see every enabled collider whose object's layer is in the mask, triggers included, as
// placed after the last step plus any transform moved by hand since. Several answers come ordered:
// point queries by collider creation order (oldest first); ray casts by distance, then by creation
// order.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider2D;

struct Physics2D {
  static Vec2 gravity();
  static void SetGravity(Vec2 g);

  // The layer collision matrix.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The layers that collide with `layer`.
  static int GetLayerCollisionMask(int layer);

  static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = LayerMask::kDefaultRaycastLayers);
  static Collider2D* OverlapPoint(Vec2 point, int layerMask = LayerMask::kDefaultRaycastLayers);
  // A (near) zero direction is the point query at `origin` (hits with distance 0). A collider that
  // contains the origin is hit at distance 0.
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                              int layerMask = LayerMask::kDefaultRaycastLayers);
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                              int layerMask = LayerMask::kDefaultRaycastLayers);
  // Raycast from each of `count` origins with one direction, reach and mask, into out[0..count):
  // the same answers, with the colliders on the mask's layers gathered once for all the rays
  // instead of each ray walking past every collider in its way.
  static void RaycastMany(const Vec2* origins, size_t count, Vec2 direction, float distance, int layerMask,
                          RaycastHit2D* out);

  // Bodies at rest may fall asleep (on by default).
  static void SetSleepingAllowed(bool allowed);

  // Places bodies and colliders where their transforms are now (queries do it themselves).
  static void SyncTransforms();
  // While one is alive, queries share one placing of bodies and colliders: the first query's
  // (a step in between places them again). For a run of queries between which nothing is moved
  // by hand. Runs may nest.
  class QueryRun {
   public:
    QueryRun();
    ~QueryRun();
    QueryRun(const QueryRun&) = delete;
    QueryRun& operator=(const QueryRun&) = delete;
  };
  // Runs one step of `dt` now (benchmarks and tools; the frame loop steps on its own).
  static void Simulate(float dt);

  static constexpr float kInfinity = 1e30f;
};

}  // namespace engine
