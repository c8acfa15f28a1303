// Value types of 2D physics: body kinds, constraint flags, materials, layer masks, joint settings,
// contact points, collisions and ray-cast hits.
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/math/vec.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Object;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// Bit flags; combine with |.
enum RigidbodyConstraints2D : int {
  kConstraintsNone = 0,
  kFreezePositionX = 1,
  kFreezePositionY = 2,
  kFreezePosition = 3,
  kFreezeRotation = 4,
  kFreezeAll = 7,
};

enum class ForceMode2D { Force = 0, Impulse = 1 };

// Friction and bounciness of a collider's surface.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0;
  bool operator==(const PhysicsMaterial2D&) const = default;
};

// A set of object layers (bit n = layer n).
struct LayerMask {
  int value = -1;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}  // NOLINT: a mask is an int
  constexpr operator int() const { return value; }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }
  // The mask of the named layers of the project (unknown names are logged and skipped).
  static LayerMask GetMask(const std::vector<std::string>& layerNames);
  static constexpr int kAllLayers = -1;
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
};

// Hinge limits in degrees, relative to the angle between the bodies when the joint was made.
struct JointAngleLimits2D {
  float min = 0;
  float max = 359;
  bool operator==(const JointAngleLimits2D&) const = default;
};

// Hinge motor: target speed in degrees per second and the largest torque it may use.
struct JointMotor2D {
  float motorSpeed = 0;
  float maxMotorTorque = 10000;
  bool operator==(const JointMotor2D&) const = default;
};

// One point where two colliders touch, seen from `collider`.
struct ContactPoint2D {
  Vec2 point;
  // Unit normal pointing from the other collider towards this one.
  Vec2 normal;
  float separation = 0;
  float normalImpulse = 0;
  // This body's velocity minus the other body's (linear, world units per second, after the step).
  Vec2 relativeVelocity;
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
};

// A solid contact between two colliders, given to the receiving side: `collider` is the other one,
// `otherCollider` the receiver's own.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
  Object* gameObject = nullptr;
  // The receiver's body velocity minus the other's, after the step.
  Vec2 relativeVelocity;
  // Empty for an exit.
  std::vector<ContactPoint2D> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint2D& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// Scene values: "Dynamic" | "Kinematic" | "Static" or 0..2 (the generic enumeration codec).
// Constraints: an integer of flags or a list of names ("FreezePositionX", "FreezePositionY",
// "FreezeRotation", "FreezePosition", "FreezeAll").
template <>
struct FieldCodec<RigidbodyConstraints2D> {
  static bool Read(const Json& j, RigidbodyConstraints2D& v, LoadContext&, std::string& err);
};
// A material: { "friction": f, "bounciness": b }.
template <>
struct FieldCodec<PhysicsMaterial2D> {
  static bool Read(const Json& j, PhysicsMaterial2D& v, LoadContext&, std::string& err);
};
// A layer mask: an integer, a layer name, or a list of layer names / numbers.
template <>
struct FieldCodec<LayerMask> {
  static bool Read(const Json& j, LayerMask& v, LoadContext&, std::string& err);
};
// Limits: { "min": degrees, "max": degrees }.
template <>
struct FieldCodec<JointAngleLimits2D> {
  static bool Read(const Json& j, JointAngleLimits2D& v, LoadContext&, std::string& err);
};
// Motor: { "motorSpeed": degrees per second, "maxMotorTorque": t }.
template <>
struct FieldCodec<JointMotor2D> {
  static bool Read(const Json& j, JointMotor2D& v, LoadContext&, std::string& err);
};

}  // namespace engine
