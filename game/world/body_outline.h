// A collider's shape in world space, covering the ground the physics' shape covers: convex pieces
// (a convex outline of at most eight points whole, a concave one cut into triangles as the physics
// cuts it, then neighbouring triangles joined while they stay convex), each with the thin rounding
// the physics gives it (0.01 for polygons, boxes and edges; a rounded box its edge radius), and a
// circle as one point with its radius. Read from the collider's settings and where its object
// stands now.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vec.h"

namespace engine {
class Collider2D;
class PolygonCollider2D;
}

namespace zoravel {

class BodyOutline {
 public:
  static constexpr float kSkin = 0.01f;  // the physics' rounding of polygons and edges

  struct Piece {
    int first = 0, count = 0;  // into points(); one point: a circle
    float radius = 0;
  };

  // Reads the collider's shape where it is now. False (and nothing) for a shape it does not know.
  bool Read(const engine::Collider2D& collider);
  // Neighbouring convex pieces (sharing a side, one running each way along it) joined while the
  // join stays convex.
  static std::vector<std::vector<engine::Vec2>> JoinConvex(std::vector<std::vector<engine::Vec2>> pieces);
  // Turns the shape by `radians` about `pivot`, then moves it by `shift`.
  void Move(engine::Vec2 pivot, float radians, engine::Vec2 shift);
  // Read, then Move, in one pass: every point placed by one turn and shift worked out once for the
  // whole shape, from the collider's shape in its own frame (the same places but for the rounding
  // of the last bits). A collider under another object is read and moved as two passes.
  bool ReadMoved(const engine::Collider2D& collider, engine::Vec2 pivot, float radians, engine::Vec2 shift);
  const std::vector<engine::Vec2>& points() const { return points_; }
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  void Add(const engine::Vec2* local, size_t count, const engine::Collider2D& c, float radius);
  // The collider's kind, found once for the collider it was found for.
  enum class Kind { Polygon, Box, Circle, Edge, Unknown };
  Kind KindOf(const engine::Collider2D& c);
  // The polygon's convex pieces, split again only when its outline changed (false: no shape).
  bool ConvexPieces(const engine::PolygonCollider2D& poly);
  uint64_t kindOf_ = 0;  // the id of the collider kind_ was found for (0: none)
  Kind kind_ = Kind::Unknown;
  std::vector<engine::Vec2> points_;
  std::vector<Piece> pieces_;
  // A polygon collider's convex pieces, kept while its points and offset stay the same.
  std::vector<std::vector<engine::Vec2>> convex_;
  std::vector<engine::Vec2> read_;  // the points and offset they were made from
  engine::Vec2 readOffset_;
  size_t convexPoints_ = 0;  // in all the pieces
};

}  // namespace zoravel
