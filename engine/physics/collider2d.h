// 2D colliders. A collider belongs to the nearest enabled Rigidbody2D on its object or a parent;
// without one it is fixed in place on a static body of its own that follows its object. Shapes
// take the object's scale (a mirrored object gets a mirrored shape) and are rebuilt whenever the
// scale, the offset or the geometry changes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {


class Collider2D : public Component {
 public:
  Vec2 offset;
  bool isTrigger = false;
  PhysicsMaterial2D material;
  // Mass per unit area when the body computes its own mass.
  float density = 1;

  // The body it belongs to, or nullptr for a fixed collider.
  Rigidbody2D* attachedRigidbody() const { return host_ && host_ != ownStatic_ ? attached_.get() : nullptr; }
  // Does the world point lie inside (edges: never)?
  bool OverlapPoint(Vec2 worldPoint) const;
  // World-space box around the shape (zero size when it has no shape yet).
  Bounds bounds() const;
  // Creation order, the tie-break of every ordered physics answer.
  uint64_t serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- used by the physics module ----
  // The shapes in the frame of `bodyObject` (the attached body's object, or its own), appended.
  virtual void BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const = 0;
  // The geometric settings, compared step by step to notice edits.
  virtual void Signature(std::vector<float>& out) const = 0;
  // Whether the settings are still the `n` values Signature wrote at `written`, each within a
  // millionth (looked at in place, every step). Asked only when those values are all numbers (one
  // that is not is never the same: the physics module rebuilds without asking), so values equal
  // bit for bit are the same.
  virtual bool SameSignature(const float* written, size_t n) const = 0;
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  b2Body* hostBody() const { return host_; }
  // On a body whose Rigidbody2D is on this same object (alive or not, it is no other object).
  bool bodyOnOwnObject() const { return bodyOnOwnObject_; }
  // The contact hooks (kContactHooks bits) that some component of its object, or of its body's
  // object when that is another one, overrides on an active object: worked out again only when
  // Object::hookOrActiveChanges() has grown or the collider changed bodies.
  uint32_t contactListeners() const {
    if (listenersAt_ != Object::hookOrActiveChanges()) {
      listeners_ = ContactListenersNow();
      listenersAt_ = Object::hookOrActiveChanges();
    }
    return listeners_;
  }
  // The same, worked out afresh.
  uint32_t ContactListenersNow() const;

 private:
  friend class PhysicsSystem;
  uint64_t serial_ = 0;
  b2Body* host_ = nullptr;         // the body the fixtures are on
  b2Body* ownStatic_ = nullptr;    // our own static body when there is no Rigidbody2D
  Handle<Rigidbody2D> attached_;
  // The same while host_ is its body: a body that goes away takes its colliders off first.
  Rigidbody2D* attachedBody_ = nullptr;
  bool bodyOnOwnObject_ = false;
  mutable uint32_t listeners_ = 0;
  mutable uint64_t listenersAt_ = 0;  // 0: to be worked out
  std::vector<b2Fixture*> fixtures_;
  std::vector<float> signature_;
  bool signatureNaN_ = false;  // some value of the settings part of signature_ is not a number
  bool appliedTrigger_ = false;
  PhysicsMaterial2D appliedMaterial_;
  int appliedLayer_ = 0;
  Vec3 lastPosition_;
  Quat lastRotation_;
  float lastAngle_ = 0;  // lastRotation_ about z, in radians
  // The transform's change stamp (of its scale alone when it is its body's own object) when its
  // placement was last found to match the fixtures, and the body it was then on (0: not since
  // they were built).
  uint64_t syncedAt_ = 0;
  const Rigidbody2D* syncedWith_ = nullptr;
  bool registered_ = false;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  float edgeRadius = 0;
  void BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const override;
  void Signature(std::vector<float>& out) const override;
  bool SameSignature(const float* written, size_t n) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  void BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const override;
  void Signature(std::vector<float>& out) const override;
  bool SameSignature(const float* written, size_t n) const override;
};

// A closed outline of any shape (concave ones are split into triangles).
class PolygonCollider2D : public Collider2D {
 public:
  static constexpr size_t kMaxOutlinePoints = 256;
  std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  void BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const override;
  void Signature(std::vector<float>& out) const override;
  bool SameSignature(const float* written, size_t n) const override;
};

// An open line of segments.
class EdgeCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  void BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const override;
  void Signature(std::vector<float>& out) const override;
  bool SameSignature(const float* written, size_t n) const override;
};

}  // namespace engine
