// A 2D rigid body. It follows its object's transform: a transform moved by code moves the body
// before the next physics step (a teleport), and after each step the body's pose is written back.
// Settings are public fields; a changed field takes effect at the next step, a setter at once.
#pragma once

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class b2Body;

namespace engine {

class Rigidbody2D : public Component {
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  // Explicit mass (kept through collider and body-type changes) unless useAutoMass.
  float mass = 1;
  bool useAutoMass = false;
  float gravityScale = 1;
  // Velocity damping, per second.
  float linearDrag = 0;
  float angularDrag = 0.05f;
  RigidbodyConstraints2D constraints = kConstraintsNone;
  // Out of the simulation (no contacts, no motion) when false.
  bool simulated = true;
  // Fast bodies are swept against others.
  bool continuous = false;
  bool startAwake = true;

  // ---- settings with immediate effect ----
  void SetBodyType(RigidbodyType2D t);
  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool k) { SetBodyType(k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
  void SetMass(float m);
  void SetGravityScale(float g);
  void SetConstraints(RigidbodyConstraints2D c);
  bool freezeRotation() const { return (constraints & kFreezeRotation) != 0; }
  void SetFreezeRotation(bool f);
  void SetSimulated(bool s);

  // Centre of mass in the object's local coordinates (scale included, like joint anchors: a
  // mirrored object has its balance point mirrored too). Setting it keeps it until ResetCenterOfMass,
  // whatever colliders, body type or scale do meanwhile.
  Vec2 centerOfMass() const;
  void SetCenterOfMass(Vec2 local);
  void ResetCenterOfMass();
  Vec2 worldCenterOfMass() const;
  float inertia() const;

  // ---- motion ----
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise positive.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  Vec2 position() const;
  // Degrees.
  float rotation() const;
  // Kinematic bodies travel there during the next step; others are placed there.
  void MovePosition(Vec2 p);
  void MoveRotation(float degrees);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  Vec2 GetPointVelocity(Vec2 worldPoint) const;
  Vec2 GetRelativePoint(Vec2 local) const;

  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void WakeUp();
  void Sleep();

  // The solid contact points of this body's colliders, at most `max` of them written to `out`;
  // returns how many were written. Order: by this body's collider (creation order), then by the
  // other collider (creation order), then by point.
  int GetContacts(ContactPoint2D* out, int max) const;
  // The other collider of each of those points, in the same order and cut at the same count,
  // without working out the points themselves.
  int GetContactColliders(Collider2D** out, int max) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- used by the physics module ----
  b2Body* body() const { return body_; }
  void ApplySettings();  // pushes changed fields to the body
  void ApplyMass();      // Box2D recomputes mass when fixtures or the type change; this restores ours
  Vec3 lastWrittenPosition;
  Quat lastWrittenRotation;
  Vec3 lastWrittenScale{1, 1, 1};
  bool hasPendingMove = false, hasPendingRotation = false;
  Vec2 pendingMove;
  float pendingRotation = 0;
  Vec2 frozenAt;  // where frozen axes are held this step
  Vec2 writtenBodyPosition;  // the body pose last given to or taken from the transform
  float writtenBodyAngle = 0;

 private:
  friend class PhysicsSystem;
  b2Body* body_ = nullptr;
  bool customCenter_ = false;
  Vec2 customCenterValue_;
  // What the body was last given.
  RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
  float appliedMass_ = -1, appliedGravity_ = -1, appliedLinearDrag_ = -1, appliedAngularDrag_ = -1;
  int appliedConstraints_ = -1;
  bool appliedSimulated_ = true, appliedAutoMass_ = false, appliedContinuous_ = false;
  // The transform's change stamp when lastWritten* last matched it (0: never).
  uint64_t syncedAt_ = 0;
};

}  // namespace engine
