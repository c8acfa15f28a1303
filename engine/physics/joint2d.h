// 2D joints between the body of their own object and a connected body (none: a fixed point in the
// world). Anchors are in each object's local coordinates (scale included). Any change of a joint's
// settings (anchors, connected body, limits, motor) re-makes it before the next step. A joint whose
// body goes away, or that breaks, is destroyed with its component, so handles to it read empty.
#pragma once

#include <limits>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class b2Joint;

namespace engine {

class Rigidbody2D;

class Joint2D : public Component {
 public:
  Handle<Rigidbody2D> connectedBody;
  bool enableCollision = false;
  // Above this reaction force (or torque for `breakTorque`), the joint breaks.
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();

  Rigidbody2D* attachedRigidbody() const;
  // The force the joint applied during the last step.
  Vec2 reactionForce() const;
  float reactionTorque() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- used by the physics module ----
  b2Joint* joint() const { return joint_; }
  virtual b2Joint* Create(Rigidbody2D& own, Rigidbody2D* other) = 0;
  virtual void Signature(std::vector<float>& out) const = 0;
  // Box2D removed it (its body was destroyed): the component goes too.
  void Lost();

 private:
  friend class PhysicsSystem;
  b2Joint* joint_ = nullptr;
  float referenceAngle_ = 0;
  bool hasReferenceAngle_ = false;

 protected:
  // The angle of the connected body relative to this one when the joint was first made (radians).
  float ReferenceAngle(float now) {
    if (!hasReferenceAngle_) referenceAngle_ = now, hasReferenceAngle_ = true;
    return referenceAngle_;
  }

 private:
  std::vector<float> signature_;
  Handle<Rigidbody2D> madeWith_, madeConnected_;
  bool gone_ = false;
  bool registered_ = false;
  bool warnedNoBody_ = false;
};

// Anchors shared by the pinned joints.
class AnchoredJoint2D : public Joint2D {
 public:
  Vec2 anchor;
  Vec2 connectedAnchor;
  // At creation, place the connected anchor where the anchor is.
  bool autoConfigureConnectedAnchor = true;

 protected:
  void Anchors(Rigidbody2D& own, Rigidbody2D* other, float& ax, float& ay, float& bx, float& by);
};

// Pins the two bodies together at a point; they turn freely about it (within limits, with a motor).
class HingeJoint2D : public AnchoredJoint2D {
 public:
  bool useLimits = false;
  JointAngleLimits2D limits;
  bool useMotor = false;
  JointMotor2D motor;
  // Degrees.
  float jointAngle() const;
  b2Joint* Create(Rigidbody2D& own, Rigidbody2D* other) override;
  void Signature(std::vector<float>& out) const override;
};

// Holds the two bodies at their relative placement; a frequency above 0 makes it springy.
class FixedJoint2D : public AnchoredJoint2D {
 public:
  float dampingRatio = 0;
  float frequency = 0;
  b2Joint* Create(Rigidbody2D& own, Rigidbody2D* other) override;
  void Signature(std::vector<float>& out) const override;
};

// Slows relative motion of the two bodies, up to a force and a torque.
class FrictionJoint2D : public AnchoredJoint2D {
 public:
  float maxForce = 1;
  float maxTorque = 1;
  b2Joint* Create(Rigidbody2D& own, Rigidbody2D* other) override;
  void Signature(std::vector<float>& out) const override;
};

}  // namespace engine
