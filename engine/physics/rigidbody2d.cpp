/*
 * Mirrors the component's plain fields onto a Box2D body and passes velocities, forces and contact
 * queries through to it. PhysicsSystem is told when the component is enabled or disabled;
 * ApplySettings then compares each field with the copy last applied and touches only what differs.
 * Without a body, forces are dropped and getters fall back to zero or the transform, so callers
 * need no check of their own. Angles are degrees on this side and radians in Box2D.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The fields are registered as plain member pointers, so a write through them runs no setter;
// ApplySettings can pick up such a change later because it compares values.
ZV_COMPONENT(Rigidbody2D) {
  t.field("bodyType", &Rigidbody2D::bodyType);
  t.field("mass", &Rigidbody2D::mass);
  t.field("useAutoMass", &Rigidbody2D::useAutoMass);
  t.field("gravityScale", &Rigidbody2D::gravityScale);
  t.field("linearDrag", &Rigidbody2D::linearDrag);
  t.field("angularDrag", &Rigidbody2D::angularDrag);
  t.field("constraints", &Rigidbody2D::constraints);
  t.field("simulated", &Rigidbody2D::simulated);
  t.field("continuous", &Rigidbody2D::continuous);
  t.field("startAwake", &Rigidbody2D::startAwake);
  t.method("WakeUp", &Rigidbody2D::WakeUp);
  t.method("Sleep", &Rigidbody2D::Sleep);
}

namespace {
b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}
}  // namespace

void Rigidbody2D::OnEnable() { PhysicsSystem::Get().AddBody(*this); }
void Rigidbody2D::OnDisable() { PhysicsSystem::Get().RemoveBody(*this); }
void Rigidbody2D::OnDestroy() {
  // Skips the removal when the body is already gone, for example after OnDisable.
  if (body_) PhysicsSystem::Get().RemoveBody(*this);
}

// Mass comes last on purpose: Box2D recomputes mass from the shapes when the type or the fixed
// rotation changes, which would discard a configured mass or centre if ApplyMass did not run
// afterwards.
void Rigidbody2D::ApplySettings() {
  if (!body_) return;
  bool massDirty = false;
  if (appliedType_ != bodyType) {
    appliedType_ = bodyType;
    body_->SetType(ToB2(bodyType));
    massDirty = true;
  }
  if (appliedSimulated_ != simulated) {
    appliedSimulated_ = simulated;
    body_->SetEnabled(simulated);
  }
  if (appliedGravity_ != gravityScale) body_->SetGravityScale(appliedGravity_ = gravityScale);
  // Drag below zero becomes 0, since negative damping would speed the body up on every step.
  if (appliedLinearDrag_ != linearDrag) body_->SetLinearDamping(appliedLinearDrag_ = std::max(0.0f, linearDrag));
  if (appliedAngularDrag_ != angularDrag) body_->SetAngularDamping(appliedAngularDrag_ = std::max(0.0f, angularDrag));
  if (appliedConstraints_ != constraints) {
    appliedConstraints_ = constraints;
    // Only the rotation flag has a Box2D switch; a change of the position flags is merely recorded
    // here.
    if (body_->IsFixedRotation() != freezeRotation()) {
      body_->SetFixedRotation(freezeRotation());
      massDirty = true;
    }
  }
  if (appliedContinuous_ != continuous) body_->SetBullet(appliedContinuous_ = continuous);
  if (appliedMass_ != mass || appliedAutoMass_ != useAutoMass) {
    appliedMass_ = mass;
    appliedAutoMass_ = useAutoMass;
    massDirty = true;
  }
  if (massDirty) ApplyMass();
}

// Rebuilds mass, centre and inertia from the shapes, then overrides them with the configured
// values. Only dynamic bodies have mass in Box2D, so others return at once and get theirs when
// SetBodyType makes them dynamic.
void Rigidbody2D::ApplyMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  body_->ResetMassData();
  b2MassData md;
  body_->GetMassData(&md);
  const float computed = md.mass;
  // Box2D reports inertia about the body's origin; taking off mass times squared distance gives it
  // about the centre of mass. Mass 2 with its centre at (3, 0) and I = 20 leaves 20 - 18 = 2.
  const float centroidI = md.I - md.mass * b2Dot(md.center, md.center);
  float m = useAutoMass ? computed : std::max(mass, 1e-4f);
  // Box2D stops the program on a mass or a turning inertia it cannot simulate: a scene's value
  // that gives one (infinite, not a number, too large to square) falls back to what the shapes
  // give, and to 1 without shapes.
  auto usable = [](float v) { return std::isfinite(v) && v > 0 && v < 1e18f; };
  if (!usable(m)) {
    const float fallback = usable(computed) ? computed : 1.0f;
    Log::Warn("Rigidbody2D on \"", object().name, "\": a mass of ", mass, " cannot be simulated; using ", fallback);
    m = fallback;
  }
  // Inertia grows in proportion to mass: shapes giving mass 2 and inertia 1 give inertia 3 for a
  // configured mass of 6. Without shapes it is that of a solid disc of radius 1.
  float ic = body_->GetFixtureList() && computed > 0 ? centroidI * (m / computed) : 0.5f * m;
  // Also taken with frozen rotation, where Box2D reports no inertia about the centre.
  if (!usable(ic)) ic = 0.5f * m;
  Vec3 scale = transform().lossyScale();
  // The custom centre is in the object's unscaled space but a Box2D body has no scale, so (2, 0)
  // on an object scaled by 3 becomes (6, 0).
  b2Vec2 c = customCenter_ ? b2Vec2(customCenterValue_.x * scale.x, customCenterValue_.y * scale.y) : md.center;
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !usable(ic + m * b2Dot(c, c))) c = md.center;
  b2MassData out;
  out.mass = m;
  out.center = c;
  // Moves the inertia back to the body's origin, the form SetMassData expects; it subtracts the
  // same term again.
  out.I = ic + m * b2Dot(c, c);
  if (!usable(out.I)) {
    out.center = b2Vec2(0, 0);
    out.I = ic;
  }
  body_->SetMassData(&out);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  bodyType = t;
  ApplySettings();
}
void Rigidbody2D::SetMass(float m) {
  mass = m;
  ApplySettings();
}
void Rigidbody2D::SetGravityScale(float g) {
  gravityScale = g;
  ApplySettings();
}
void Rigidbody2D::SetConstraints(RigidbodyConstraints2D c) {
  constraints = c;
  ApplySettings();
}
void Rigidbody2D::SetFreezeRotation(bool f) {
  // Changes the rotation bit alone, so frozen position axes stay as they were.
  SetConstraints(static_cast<RigidbodyConstraints2D>(f ? (constraints | kFreezeRotation) : (constraints & ~kFreezeRotation)));
}
void Rigidbody2D::SetSimulated(bool s) {
  simulated = s;
  ApplySettings();
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (customCenter_) return customCenterValue_;
  if (!body_) return {};
  Vec3 s = transform().lossyScale();
  b2Vec2 c = body_->GetLocalCenter();
  // Undoes the scaling done in ApplyMass; an axis scaled to zero gives 0 instead of a division by
  // zero.
  return {s.x != 0 ? c.x / s.x : 0, s.y != 0 ? c.y / s.y : 0};
}
// The value is kept even without a body, where ApplyMass returns early, and is used by the next
// ApplyMass that finds one.
void Rigidbody2D::SetCenterOfMass(Vec2 local) {
  customCenter_ = true;
  customCenterValue_ = local;
  ApplyMass();
}
void Rigidbody2D::ResetCenterOfMass() {
  customCenter_ = false;
  ApplyMass();
}
Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (!body_) return transform().position().xy();
  return FromB2(body_->GetWorldCenter());
}
float Rigidbody2D::inertia() const { return body_ ? body_->GetInertia() : 0.0f; }

Vec2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2{}; }
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (body_) body_->SetLinearVelocity(ToB2(v));
}
float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : 0.0f; }
void Rigidbody2D::SetAngularVelocity(float d) {
  if (body_) body_->SetAngularVelocity(d * kDegToRad);
}
Vec2 Rigidbody2D::position() const { return body_ ? FromB2(body_->GetPosition()) : transform().position().xy(); }
float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRadToDeg : transform().rotation().ZDegrees(); }

// Only records the target and leaves the body where it is; another call before the request is
// taken up replaces it.
void Rigidbody2D::MovePosition(Vec2 p) {
  hasPendingMove = true;
  pendingMove = p;
}
void Rigidbody2D::MoveRotation(float degrees) {
  hasPendingRotation = true;
  pendingRotation = degrees;
}
// An impulse changes the velocity at once, while a force adds up until the next step. The `true`
// wakes the body: Box2D ignores both on a sleeping one.
void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(ToB2(f), true);
  else body_->ApplyForceToCenter(ToB2(f), true);
}
void Rigidbody2D::AddForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(ToB2(f), ToB2(p), true);
  else body_->ApplyForce(ToB2(f), ToB2(p), true);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(torque, true);
  else body_->ApplyTorque(torque, true);
}
Vec2 Rigidbody2D::GetPointVelocity(Vec2 p) const {
  return body_ ? FromB2(body_->GetLinearVelocityFromWorldPoint(ToB2(p))) : Vec2{};
}
// Applies the body's position and rotation but no scale, so `local` is measured in world units.
Vec2 Rigidbody2D::GetRelativePoint(Vec2 local) const {
  return body_ ? FromB2(body_->GetWorldPoint(ToB2(local))) : local;
}

// Having no body counts as asleep.
bool Rigidbody2D::IsSleeping() const { return !body_ || !body_->IsAwake(); }
void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}
void Rigidbody2D::Sleep() {
  if (body_) body_->SetAwake(false);
}

// Gathers all points before cutting to `max`, so that the points kept are those of the lowest
// collider serials and not whichever Box2D's contact list happens to hold first.
int Rigidbody2D::GetContacts(ContactPoint2D* out, int max) const {
  if (!body_ || !out || max <= 0) return 0;
  struct Entry {
    uint64_t own, other;
    int index;
    ContactPoint2D p;
  };
  std::vector<Entry> all;
  for (b2ContactEdge* e = body_->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    // The body can be on either side of a contact, so its own fixture has to be found before the
    // points can be seen from it.
    bool selfIsA = c->GetFixtureA()->GetBody() == body_;
    b2Fixture* mine = selfIsA ? c->GetFixtureA() : c->GetFixtureB();
    b2Fixture* theirs = selfIsA ? c->GetFixtureB() : c->GetFixtureA();
    auto* own = reinterpret_cast<Collider2D*>(mine->GetUserData().pointer);
    auto* other = reinterpret_cast<Collider2D*>(theirs->GetUserData().pointer);
    if (!own || !other) continue;
    Collision2D col;
    FillCollision(col, *own, *other, c);
    for (size_t i = 0; i < col.contacts.size(); ++i) all.push_back({own->serial(), other->serial(), int(i), col.contacts[i]});
  }
  // Two colliders with several fixtures can share several contacts, whose point indices repeat;
  // the stable sort keeps such equal entries in list order.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.own, a.other, a.index) < std::tie(b.own, b.other, b.index);
  });
  int n = std::min<int>(max, static_cast<int>(all.size()));
  for (int i = 0; i < n; ++i) out[i] = all[static_cast<size_t>(i)].p;
  return n;
}

int Rigidbody2D::GetContactColliders(Collider2D** out, int max) const {
  if (!body_ || !out || max <= 0) return 0;
  // One entry per touching contact with its number of points: the points of one collider pair
  // all give the same collider, so ordering the contacts by the pair is ordering the points.
  struct Entry {
    uint64_t own, other;
    int points;
    Collider2D* collider;
  };
  // Keeps its memory from call to call to avoid allocating each time; the clear drops the previous
  // call's entries.
  thread_local std::vector<Entry> all;
  all.clear();
  for (b2ContactEdge* e = body_->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    const int points = c->GetManifold()->pointCount;  // one contact point each, as GetContacts gives
    if (points <= 0) continue;
    bool selfIsA = c->GetFixtureA()->GetBody() == body_;
    b2Fixture* mine = selfIsA ? c->GetFixtureA() : c->GetFixtureB();
    b2Fixture* theirs = selfIsA ? c->GetFixtureB() : c->GetFixtureA();
    auto* own = reinterpret_cast<Collider2D*>(mine->GetUserData().pointer);
    auto* other = reinterpret_cast<Collider2D*>(theirs->GetUserData().pointer);
    if (!own || !other) continue;
    all.push_back({own->serial(), other->serial(), points, other});
  }
  // Box2D's contacts often come in that order already.
  auto less = [](const Entry& a, const Entry& b) { return a.own != b.own ? a.own < b.own : a.other < b.other; };
  // A plain sort is enough: entries that compare equal name the same collider, so their order
  // cannot change the output.
  if (all.size() > 1 && !std::is_sorted(all.begin(), all.end(), less)) std::sort(all.begin(), all.end(), less);
  int n = 0;
  for (const Entry& e : all) {
    // Cuts the last contact short when room runs out: with max 5 and three contacts of 2 points,
    // it takes 2, 2 and 1.
    const int take = std::min(e.points, max - n);
    for (int i = 0; i < take; ++i) out[n + i] = e.collider;
    n += take;
    if (n == max) break;
  }
  return n;
}

}  // namespace engine
