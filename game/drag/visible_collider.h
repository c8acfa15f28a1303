// A development overlay: the outline of the object's polygon collider and, for each fixed joint
// between two balanced bodies, a line between their centres of mass with a small cube at the far
// one. It draws only while a developer switches the overlay on (`overlayEnabled`); the game leaves
// it off and draws nothing.
#pragma once

#include "engine/core/object.h"
#include "engine/physics/collider2d.h"

namespace zoravel {

class VisibleCollider : public engine::Component {
 public:
  static inline bool overlayEnabled = false;
  static constexpr float kCubeEdge = 0.1f;

  void Start() override;
  void LateUpdate() override;
  // Adds this object's overlay lines to the frame's development lines.
  void DrawOverlay() const;

 private:
  engine::Handle<engine::PolygonCollider2D> thisCollider;
};

}  // namespace zoravel
