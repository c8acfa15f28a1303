/*
 * Turns joint components into Box2D revolute, weld and friction joints. Enabling a component hands
 * it to PhysicsSystem and disabling it takes it back; the joint itself is made by Create, which
 * fills a Box2D definition from the fields and gets both local anchors from Anchors. Without a
 * connected body, the physics system's ground body takes the other end. Signature flattens the
 * settings Create reads from the component's own fields into a list of floats.
 */
#include "engine/physics/joint2d.h"

#include <type_traits>
#include <utility>

#include "engine/core/registry.h"
#include "engine/physics/physics_system.h"

namespace engine {

// For a member inherited from a base class, &T::member is a pointer to a member of that base. The
// cast makes it a pointer to a member of T, the form T's own fields already have. The last line
// has no semicolon, so each use supplies it.
#define ZV_JOINT_FIELDS(T)                                                   \
  t.field("connectedBody", static_cast<std::remove_reference_t<decltype(std::declval<T&>().connectedBody)> T::*>(&T::connectedBody));                               \
  t.field("enableCollision", static_cast<std::remove_reference_t<decltype(std::declval<T&>().enableCollision)> T::*>(&T::enableCollision));                           \
  t.field("breakForce", static_cast<std::remove_reference_t<decltype(std::declval<T&>().breakForce)> T::*>(&T::breakForce));                                     \
  t.field("breakTorque", static_cast<std::remove_reference_t<decltype(std::declval<T&>().breakTorque)> T::*>(&T::breakTorque));                                   \
  t.field("anchor", static_cast<std::remove_reference_t<decltype(std::declval<T&>().anchor)> T::*>(&T::anchor));                                             \
  t.field("connectedAnchor", static_cast<std::remove_reference_t<decltype(std::declval<T&>().connectedAnchor)> T::*>(&T::connectedAnchor));                           \
  t.field("autoConfigureConnectedAnchor", static_cast<std::remove_reference_t<decltype(std::declval<T&>().autoConfigureConnectedAnchor)> T::*>(&T::autoConfigureConnectedAnchor))

ZV_COMPONENT(HingeJoint2D) {
  ZV_JOINT_FIELDS(HingeJoint2D);
  t.field("useLimits", &HingeJoint2D::useLimits);
  t.field("limits", &HingeJoint2D::limits);
  t.field("useMotor", &HingeJoint2D::useMotor);
  t.field("motor", &HingeJoint2D::motor);
}
ZV_COMPONENT(FixedJoint2D) {
  ZV_JOINT_FIELDS(FixedJoint2D);
  t.field("dampingRatio", &FixedJoint2D::dampingRatio);
  t.field("frequency", &FixedJoint2D::frequency);
}
ZV_COMPONENT(FrictionJoint2D) {
  ZV_JOINT_FIELDS(FrictionJoint2D);
  t.field("maxForce", &FrictionJoint2D::maxForce);
  t.field("maxTorque", &FrictionJoint2D::maxTorque);
}

void Joint2D::OnEnable() { PhysicsSystem::Get().AddJoint(*this); }
void Joint2D::OnDisable() { PhysicsSystem::Get().RemoveJoint(*this); }
void Joint2D::OnDestroy() {
  if (registered_) PhysicsSystem::Get().RemoveJoint(*this);
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return object().GetComponent<Rigidbody2D>(); }

// Forgets the Box2D joint without destroying it, then asks for the component's destruction. gone_
// is set before Destroy, so a repeated or nested call only clears the pointer.
void Joint2D::Lost() {
  joint_ = nullptr;
  if (gone_) return;
  gone_ = true;
  World::Get().Destroy(this);
}

// Box2D turns the impulse of the last step into a force by multiplying with the inverse step: an
// impulse of 0.2 over a step of 0.02 reads as 10. Without a joint the result is zero.
Vec2 Joint2D::reactionForce() const {
  return joint_ ? FromB2(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime)) : Vec2{};
}
float Joint2D::reactionTorque() const { return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime) : 0.0f; }

void AnchoredJoint2D::Anchors(Rigidbody2D& own, Rigidbody2D* other, float& ax, float& ay, float& bx, float& by) {
  Vec3 s = own.transform().lossyScale();
  ax = anchor.x * s.x;
  ay = anchor.y * s.y;
  b2Body* a = own.body();
  b2Body* b = other ? other->body() : PhysicsSystem::Get().ground();
  Vec3 os = other ? other->transform().lossyScale() : Vec3{1, 1, 1};
  // The own anchor's world point is taken into the other body's frame, so the two anchors coincide
  // at creation. The field is stored unscaled: a local x of 3 at scale 2 is kept as 1.5 and
  // becomes bx 3 again below. A zero scale gives 0 instead of a division by zero.
  if (autoConfigureConnectedAnchor) {
    b2Vec2 local = b->GetLocalPoint(a->GetWorldPoint({ax, ay}));
    connectedAnchor = {os.x != 0 ? local.x / os.x : 0, os.y != 0 ? local.y / os.y : 0};
  }
  bx = connectedAnchor.x * os.x;
  by = connectedAnchor.y * os.y;
}

static b2Body* Other(Rigidbody2D* other) { return other ? other->body() : PhysicsSystem::Get().ground(); }

b2Joint* HingeJoint2D::Create(Rigidbody2D& own, Rigidbody2D* other) {
  b2RevoluteJointDef d;
  d.bodyA = own.body();
  d.bodyB = Other(other);
  Anchors(own, other, d.localAnchorA.x, d.localAnchorA.y, d.localAnchorB.x, d.localAnchorB.y);
  // Box2D measures the joint angle, and so the limits, from this reference, taken from the bodies'
  // angles at creation.
  d.referenceAngle = ReferenceAngle(d.bodyB->GetAngle() - d.bodyA->GetAngle());
  d.enableLimit = useLimits;
  // Box2D expects lower <= upper, so limits entered as 30 and -10 are put in order.
  d.lowerAngle = std::min(limits.min, limits.max) * kDegToRad;
  d.upperAngle = std::max(limits.min, limits.max) * kDegToRad;
  d.enableMotor = useMotor;
  d.motorSpeed = motor.motorSpeed * kDegToRad;
  d.maxMotorTorque = motor.maxMotorTorque;
  d.collideConnected = enableCollision;
  return PhysicsSystem::Get().world().CreateJoint(&d);
}
void HingeJoint2D::Signature(std::vector<float>& out) const {
  out.insert(out.end(), {anchor.x, anchor.y, float(autoConfigureConnectedAnchor), float(useLimits), limits.min, limits.max,
                         float(useMotor), motor.motorSpeed, motor.maxMotorTorque, float(enableCollision)});
  // With auto-configuration Anchors writes connectedAnchor itself, so the list leaves it out;
  // otherwise Create's own result would alter the signature.
  if (!autoConfigureConnectedAnchor) out.insert(out.end(), {connectedAnchor.x, connectedAnchor.y});
}
// The cast relies on Create making nothing but revolute joints.
float HingeJoint2D::jointAngle() const {
  return joint() ? static_cast<b2RevoluteJoint*>(joint())->GetJointAngle() * kRadToDeg : 0.0f;
}

b2Joint* FixedJoint2D::Create(Rigidbody2D& own, Rigidbody2D* other) {
  b2WeldJointDef d;
  d.bodyA = own.body();
  d.bodyB = Other(other);
  Anchors(own, other, d.localAnchorA.x, d.localAnchorA.y, d.localAnchorB.x, d.localAnchorB.y);
  d.referenceAngle = ReferenceAngle(d.bodyB->GetAngle() - d.bodyA->GetAngle());
  // Needs bodyA and bodyB set first, as the stiffness is worked out from their inertias. At a
  // frequency of 0 or below, stiffness and damping keep their default of 0, which Box2D treats as
  // a rigid weld.
  if (frequency > 0) b2AngularStiffness(d.stiffness, d.damping, frequency, dampingRatio, d.bodyA, d.bodyB);
  d.collideConnected = enableCollision;
  return PhysicsSystem::Get().world().CreateJoint(&d);
}
void FixedJoint2D::Signature(std::vector<float>& out) const {
  out.insert(out.end(), {anchor.x, anchor.y, float(autoConfigureConnectedAnchor), dampingRatio, frequency, float(enableCollision)});
  if (!autoConfigureConnectedAnchor) out.insert(out.end(), {connectedAnchor.x, connectedAnchor.y});
}

b2Joint* FrictionJoint2D::Create(Rigidbody2D& own, Rigidbody2D* other) {
  b2FrictionJointDef d;
  d.bodyA = own.body();
  d.bodyB = Other(other);
  Anchors(own, other, d.localAnchorA.x, d.localAnchorA.y, d.localAnchorB.x, d.localAnchorB.y);
  // Box2D requires limits that are not negative; -5 becomes 0, a joint that applies no friction
  // force.
  d.maxForce = std::max(0.0f, maxForce);
  d.maxTorque = std::max(0.0f, maxTorque);
  d.collideConnected = enableCollision;
  return PhysicsSystem::Get().world().CreateJoint(&d);
}
void FrictionJoint2D::Signature(std::vector<float>& out) const {
  out.insert(out.end(), {anchor.x, anchor.y, float(autoConfigureConnectedAnchor), maxForce, maxTorque, float(enableCollision)});
  if (!autoConfigureConnectedAnchor) out.insert(out.end(), {connectedAnchor.x, connectedAnchor.y});
}

}  // namespace engine
