// Orthographic cameras.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

class Camera : public Component {
 public:
  // Half the view's height in world units.
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Cameras draw in increasing depth.
  float depth = 0;
  // The part of the screen it draws to, normalised.
  Rect viewport{0, 0, 1, 1};

  // Only for perspective views (nothing in the game draws one).
  float fieldOfView = 60;
  // Which object layers it draws (bit per layer; all by default).
  int cullingMask = -1;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // The first enabled camera tagged "MainCamera" on an active object, or nullptr. Asked many
  // times a frame: the answer is kept until a tag or a tagged object changes (ObjectTag).
  static Camera* main();
  // The same, searched for afresh.
  static Camera* FindMain();
  // Width over height of the part of the screen it draws to; 0 on a screen without area.
  float aspect() const;

  // Screen points are in pixels from the bottom-left corner, y up; z is the distance in front of
  // the camera (along its forward axis, +z for an unrotated camera).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Viewport points are normalised: (0, 0) bottom-left, (1, 1) top-right.
  Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  struct Ray {
    Vec3 origin;
    Vec3 direction;
  };
  // The view ray through a screen point: from the near plane, straight ahead.
  Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace engine
