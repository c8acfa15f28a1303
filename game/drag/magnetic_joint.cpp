/*
 * Joints are made on two occasions, at a release for the bodies touched then and at the start of a
 * contact, and both go through CreateConstraints, which records the joint and the bound object in
 * this component's lists. A pick-up empties those lists and then has the touching neighbours
 * remove their joints to this object, since a joint is known only to the component that made it.
 * The lists hold handles that can die at any time, so Prune runs before they are searched or
 * counted.
 */
#include "game/drag/magnetic_joint.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/app/preferences.h"
#include "game/app/tweak_list.h"
#include "game/common/animal_state_hooks.h"

namespace zoravel {

using engine::Collision2D;
using engine::ContactPoint2D;
using engine::Object;
using engine::Rigidbody2D;

ZV_COMPONENT(MagneticJoint) {
  t.field("jointProto", &MagneticJoint::jointProto);
  t.method("OnStartDrag", &MagneticJoint::OnStartDrag);
  t.method("OnStopDrag", &MagneticJoint::OnStopDrag);
}

namespace {

// A body's anchor for a point given in its body space (the centre of mass): joint anchors are in
// the object's local coordinates, scale included.
engine::Vec2 AnchorFor(const Rigidbody2D& rb, engine::Vec2 bodyPoint) {
  // A centre of mass at x = 2 on an object scaled by 0.5 gives the anchor 4, which the scale
  // brings back to 2. A zero scale gives 0 instead of a division by zero.
  engine::Vec3 s = rb.transform().lossyScale();
  return {s.x != 0 ? bodyPoint.x / s.x : 0, s.y != 0 ? bodyPoint.y / s.y : 0};
}

// The object a contact point binds to: the other collider's body's object (its own object for the
// usual collider on the body), or the collider's object when it has no body.
Object* OtherObject(const ContactPoint2D& p) {
  if (p.otherRigidbody) return &p.otherRigidbody->object();
  return p.otherCollider ? &p.otherCollider->object() : nullptr;
}

void DestroyJoint(engine::Joint2D* j) {
  if (!j) return;
  j->SetEnabled(false);  // out of the simulation at once, gone at the end of the frame
  engine::World::Get().Destroy(j);
}

}  // namespace

// The joint list and the list of bound objects are pruned separately, so an index in one does not
// match the same index in the other. A marker is dropped here only when the marker itself is gone;
// the loss of the touched object is dealt with in OnCollisionExit2D.
void MagneticJoint::Prune() {
  joints.erase(std::remove_if(joints.begin(), joints.end(), [](const auto& h) { return !h.live(); }), joints.end());
  connectedBodies.erase(
      std::remove_if(connectedBodies.begin(), connectedBodies.end(), [](const auto& h) { return !h.live(); }),
      connectedBodies.end());
  visibleJoints.erase(std::remove_if(visibleJoints.begin(), visibleJoints.end(),
                                     [](const VisibleJoint& v) { return !v.joint.live(); }),
                      visibleJoints.end());
}

int MagneticJoint::JointCount() {
  Prune();
  return static_cast<int>(joints.size());
}

bool MagneticJoint::IsBoundTo(const Object& other) {
  Prune();
  for (auto& h : connectedBodies)
    if (h.get() == &other) return true;
  return false;
}

void MagneticJoint::CreateConstraints(Object& myself, Object& other) {
  if (myself.CompareTag(kNoFrictionTag) || other.CompareTag(kNoFrictionTag)) return;
  auto* otherBody = other.GetComponent<Rigidbody2D>();
  if (!otherBody) return;
  auto* ownBody = myself.GetComponent<Rigidbody2D>();
  // Two colliders of one body lead to the same Rigidbody2D, and a body is not joined to itself.
  if (!ownBody || ownBody == otherBody) return;
  Prune();
  // Several contact points with one neighbour ask for the same joint several times; the first
  // request makes it and the others end here. Only this component's list is searched, not the
  // neighbour's.
  for (auto& h : connectedBodies)
    if (h.get() == &other) return;

  engine::Joint2D* made = nullptr;
  if (Preferences::GetBool(TweakList::relativeJoint)) {
    auto* j = myself.AddComponent<engine::FrictionJoint2D>();
    if (!j) return;
    j->connectedBody = otherBody;
    // Joined bodies go on colliding, so they still rest on each other's surfaces.
    j->enableCollision = true;
    j->maxForce = kFrictionMaxForce;
    j->maxTorque = kFrictionMaxTorque;
    made = j;
  } else {
    auto* j = myself.AddComponent<engine::FixedJoint2D>();
    if (!j) return;
    j->connectedBody = otherBody;
    j->enableCollision = true;
    j->dampingRatio = kFixedDampingRatio;
    j->anchor = AnchorFor(*ownBody, ownBody->centerOfMass());
    // The connected anchor starts at the other's centre of mass and is placed, when the joint is
    // made, where the anchor lies on the other body: the pair is held where it stands instead of
    // the two centres being pulled together.
    j->connectedAnchor = AnchorFor(*otherBody, otherBody->centerOfMass());
    j->autoConfigureConnectedAnchor = true;
    made = j;
  }
  joints.emplace_back(made);
  connectedBodies.emplace_back(&other);
}

// Joints are matched by the body they connect to and the bound object by identity. When other has
// no body, no joint is removed, but its entry still goes, so that it can be bound again later.
void MagneticJoint::RemoveConstraints(Object& other) {
  auto* otherBody = other.GetComponent<Rigidbody2D>();
  Prune();
  std::vector<engine::Handle<engine::Joint2D>> kept;
  for (auto& h : joints) {
    engine::Joint2D* j = h.get();
    if (otherBody && j->connectedBody.get() == otherBody) DestroyJoint(j);
    else kept.push_back(h);
  }
  joints = std::move(kept);
  connectedBodies.erase(std::remove_if(connectedBodies.begin(), connectedBodies.end(),
                                       [&](const auto& h) { return h.get() == &other; }),
                        connectedBodies.end());
}

// Own joints go first, then those the neighbours hold to this object; with only one half done, the
// carried animal would still drag the stack along.
void MagneticJoint::DeleteAllJoints() {
  for (auto& h : joints) DestroyJoint(h.get());
  joints.clear();
  connectedBodies.clear();
  DeleteReceivedJoints();
}

void MagneticJoint::DeleteReceivedJoints() {
  auto* rb = GetComponent<Rigidbody2D>();
  if (!rb) return;
  std::array<ContactPoint2D, kMaxContacts> contacts;
  const int n = rb->GetContacts(contacts.data(), static_cast<int>(contacts.size()));
  // Neighbours are gathered as handles before any joint is touched, and one that has died by its
  // turn is skipped. A neighbour met at several contact points is listed more than once, which is
  // harmless: the second removal finds nothing left.
  std::vector<engine::Handle<MagneticJoint>> neighbours;
  for (int i = 0; i < n; ++i)
    if (Object* o = OtherObject(contacts[static_cast<size_t>(i)]))
      if (auto* m = o->GetComponent<MagneticJoint>(); m && m != this) neighbours.emplace_back(m);
  for (auto& h : neighbours)
    if (MagneticJoint* m = h.get()) m->RemoveConstraints(object());
}

// No flag is consulted here, so joints made while the feature was on are released even if it has
// been switched off since.
void MagneticJoint::OnStartDrag() { DeleteAllJoints(); }

void MagneticJoint::OnStopDrag() {
  if (!Preferences::GetBool(TweakList::magJointsEnabled)) return;
  auto* rb = GetComponent<Rigidbody2D>();
  if (!rb) return;
  std::array<ContactPoint2D, kMaxContacts> contacts;
  const int n = rb->GetContacts(contacts.data(), static_cast<int>(contacts.size()));
  std::vector<engine::Handle<Object>> others;
  // Four contact points shared by two neighbours put four entries in the list, yet only two joints
  // result, because CreateConstraints turns away the repeats.
  for (int i = 0; i < n; ++i)
    if (Object* o = OtherObject(contacts[static_cast<size_t>(i)])) others.emplace_back(o);
  for (auto& h : others)
    if (Object* o = h.get()) CreateConstraints(object(), *o);
}

void MagneticJoint::OnCollisionEnter2D(const Collision2D& collision) {
  if (!Preferences::GetBool(TweakList::magJointsEnabled)) return;
  const bool carried = AnimalStateHooks::IsDragging(object());
  if (Preferences::GetBool(TweakList::magJointsOnlyIfDragging) && !carried) return;
  if (Preferences::GetBool(TweakList::showMagJoints)) CreateVisibleJoints(collision);
  // With "only if dragging" on, an animal nobody carries has already returned above, so contact
  // starts bind only while that flag is off. The joint goes on the object that owns the body,
  // which need not be this component's own object.
  if (Preferences::GetBool(TweakList::jointCade) && !carried) {
    Object* mine = collision.otherRigidbody ? &collision.otherRigidbody->object() : &object();
    Object* theirs = collision.rigidbody ? &collision.rigidbody->object() : nullptr;
    if (theirs) CreateConstraints(*mine, *theirs);
  }
}

void MagneticJoint::CreateVisibleJoints(const Collision2D& collision) {
  if (jointProto.empty()) {
    if (!warnedNoProto_) engine::Log::Warn("MagneticJoint on \"", object().Path(), "\": no jointProto, markers are not shown");
    // The flag keeps the warning to one per component, however many contacts follow.
    warnedNoProto_ = true;
    return;
  }
  for (const ContactPoint2D& p : collision.contacts) {
    Object* marker = engine::World::Get().Instantiate(jointProto.name, {p.point.x, p.point.y, 0}, engine::Quat::identity());
    if (!marker) return;  // the loader said why
    marker->transform().SetParent(&transform(), true);
    visibleJoints.push_back({marker, collision.gameObject});
  }
}

// Only markers are handled here. Those for the object that left are destroyed along with those
// whose touched object no longer exists, and an entry goes even if its marker is already gone.
void MagneticJoint::OnCollisionExit2D(const Collision2D& collision) {
  Object* gone = collision.gameObject;
  std::vector<VisibleJoint> kept;
  for (auto& v : visibleJoints) {
    if (v.otherObject.get() == gone || !v.otherObject.live()) {
      if (Object* m = v.joint.get()) engine::World::Get().Destroy(m);
    } else {
      kept.push_back(v);
    }
  }
  visibleJoints = std::move(kept);
}

// The component can be removed while its object lives on, and the joints may sit on another
// object, so they are destroyed explicitly.
void MagneticJoint::OnDestroy() {
  for (auto& h : joints) DestroyJoint(h.get());
  joints.clear();
  connectedBodies.clear();
}

}  // namespace zoravel
