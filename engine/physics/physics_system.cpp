/*
 * Keeps a Box2D world in agreement with the scene's bodies, colliders and joints, which register
 * here and hold pointers into that world. The world is built on first use, after the settings are
 * read. A step runs in a fixed order: changed transforms and settings go in, joints are made or
 * re-made, Box2D steps, moved poses are written back, overloaded joints break, and the contact
 * pairs are collected and dispatched last. Copies of the last exchanged pose, clock stamps and
 * signatures of settings tell a change made by hand from the step's own results, so unchanged
 * things are left alone.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Runs during static initialisation. The comma expression turns the call into a bool that a
// constant can hold, and Get builds the system here if nothing asked for it earlier. The project
// file is not read yet: that waits for the first world.
const bool registered = (World::Get().AddSystem(&PhysicsSystem::Get(), 10), true);

// Settings compared step by step; differences below a millionth change nothing (a pin sliding
// towards its centre would otherwise re-make its joint for ever).
bool SameSignature(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  // The negated <= makes a NaN count as different. For example 0.5 and 0.5000004 match, while 0.5
  // and 0.50001 do not.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::fabs(a[i] - b[i]) <= 1e-6f)) return false;
  return true;
}

float AngleOf(const Transform& t) { return t.rotation().ZDegrees() * kDegToRad; }

// The collider's object relative to the body's object, in world units and radians.
void Relative(const Transform& body, const Transform& child, Vec2& pos, float& angle) {
  if (&body == &child) {
    pos = {};
    angle = 0;
    return;
  }
  // Turns the world offset by minus the body's angle. With the body at (2, 0) turned 90 degrees
  // and the child at (2, 3), d is (0, 3), c is 0 and s is -1, so pos is (3, 0): three units along
  // the body's own x axis. Scale is not divided out.
  float a = AngleOf(body);
  Vec2 d = child.position().xy() - body.position().xy();
  float c = std::cos(-a), s = std::sin(-a);
  pos = {c * d.x - s * d.y, s * d.x + c * d.y};
  angle = AngleOf(child) - a;
}
}  // namespace

PhysicsSystem& PhysicsSystem::Get() {
  static PhysicsSystem s;
  return s;
}

PhysicsSystem::PhysicsSystem() { matrix.fill(0xffffffffu); }

// Starts from the defaults, so calling it again from Reset drops gravity and layer changes made at
// run time. A malformed part is logged and skipped without discarding the parts that are well
// formed.
void PhysicsSystem::LoadSettings() {
  settingsLoaded_ = true;
  matrix.fill(0xffffffffu);
  gravity = {0, -9.81f};
  const auto& raw = Project::Get().raw();
  if (!raw.is_object() || !raw.contains("physics")) return;
  const auto& p = raw["physics"];
  if (!p.is_object()) {
    Log::Warn("project.json: \"physics\" must be an object; default physics settings used");
    return;
  }
  if (p.contains("gravity")) {
    const auto& g = p["gravity"];
    if (g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number()) gravity = {g[0].get<float>(), g[1].get<float>()};
    else Log::Warn("project.json: physics \"gravity\" must be [x, y]; default gravity used");
  }
  if (p.contains("ignore")) {
    const auto& list = p["ignore"];
    auto layerOf = [](const nlohmann::json& e) {
      // A number with a fraction, or one outside 0 to 31, gives -1, which the caller rejects
      // before it is used as an index or a shift.
      if (e.is_number_integer()) {
        int l = e.get<int>();
        return l >= 0 && l < 32 ? l : -1;
      }
      if (e.is_string()) return Project::Get().LayerFromName(e.get<std::string>());
      return -1;
    };
    if (!list.is_array()) Log::Warn("project.json: physics \"ignore\" must be a list of layer pairs");
    else
      for (const auto& pair : list) {
        int a = pair.is_array() && pair.size() == 2 ? layerOf(pair[0]) : -1;
        int b = pair.is_array() && pair.size() == 2 ? layerOf(pair[1]) : -1;
        if (a < 0 || b < 0) {
          Log::Warn("project.json: physics \"ignore\" entry ", pair.dump(), " is not a pair of known layers; skipped");
          continue;
        }
        // Both rows change, which keeps the matrix symmetric: ShouldCollide reads just the first
        // fixture's row, and Box2D may pass the two in either order. The pair [4, 9] clears bit 9
        // of row 4 and bit 4 of row 9.
        matrix[size_t(a)] &= ~(1u << b);
        matrix[size_t(b)] &= ~(1u << a);
      }
  }
}

void PhysicsSystem::EnsureWorld() {
  if (world_) return;
  if (!settingsLoaded_) LoadSettings();
  world_ = std::make_unique<b2World>(ToB2(gravity));
  world_->SetContactFilter(this);
  world_->SetDestructionListener(this);
  b2BodyDef def;
  def.type = b2_staticBody;
  // An empty static body that stands for the world: it takes no part in contacts, and PreStep
  // treats it as the other end of a joint with no connected body.
  ground_ = world_->CreateBody(&def);
}

b2World& PhysicsSystem::world() {
  EnsureWorld();
  return *world_;
}
b2Body* PhysicsSystem::ground() {
  EnsureWorld();
  return ground_;
}

void PhysicsSystem::Reset() {
  // Components have gone with their objects; whatever is left belongs to nobody.
  for (Collider2D* c : colliders_) {
    // Pointers into the world are dropped before world_.reset() frees what they point to. With
    // them null and the flags cleared, a component removed later finds nothing to destroy.
    c->fixtures_.clear();
    c->host_ = c->ownStatic_ = nullptr;
    c->attachedBody_ = nullptr;
    c->listenersAt_ = 0;
    c->registered_ = false;
  }
  for (Rigidbody2D* r : bodies_) r->body_ = nullptr;
  for (Joint2D* j : joints_) {
    j->joint_ = nullptr;
    j->registered_ = false;
  }
  colliders_.clear();
  bodies_.clear();
  joints_.clear();
  pairs_.clear();
  now_.clear();
  world_.reset();
  ground_ = nullptr;
  runSynced_ = false;
  nextSerial = 1;
  LoadSettings();
}

// ---------------- registration ----------------

void PhysicsSystem::AddBody(Rigidbody2D& rb) {
  // body_ doubles as the sign of being registered, so a second call does nothing.
  if (rb.body_) return;
  EnsureWorld();
  Transform& t = rb.transform();
  b2BodyDef def;
  switch (rb.bodyType) {
    case RigidbodyType2D::Kinematic: def.type = b2_kinematicBody; break;
    case RigidbodyType2D::Static: def.type = b2_staticBody; break;
    default: def.type = b2_dynamicBody; break;
  }
  def.position = ToB2(t.position().xy());
  def.angle = AngleOf(t);
  def.awake = rb.startAwake;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = world_->CreateBody(&def);
  rb.appliedType_ = rb.bodyType;
  rb.appliedMass_ = rb.appliedGravity_ = rb.appliedLinearDrag_ = rb.appliedAngularDrag_ = -1;
  rb.appliedConstraints_ = -1;
  rb.appliedSimulated_ = true;
  rb.appliedContinuous_ = false;
  // The transform and the new body agree at this point, so the first sync sees no move by hand. A
  // syncedAt_ of 0 means never matched and makes that sync compare everything instead of returning
  // early.
  rb.lastWrittenPosition = t.position();
  rb.lastWrittenRotation = t.rotation();
  rb.lastWrittenScale = t.lossyScale();
  rb.syncedAt_ = 0;
  rb.writtenBodyPosition = FromB2(def.position);
  rb.writtenBodyAngle = def.angle;
  rb.ApplySettings();
  rb.ApplyMass();
  bodies_.push_back(&rb);
  // Needs body_ set already: Attach looks for a body that exists, and so moves colliders below
  // this object over from their own static bodies or from a body higher up. Those with a nearer
  // body keep it.
  ReattachUnder(rb.object());
}

void PhysicsSystem::RemoveBody(Rigidbody2D& rb) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
  if (!rb.body_) return;
  b2Body* body = rb.body_;
  // Colliders let go while the body still exists, because Detach destroys their fixtures through
  // it.
  for (Collider2D* c : colliders_)
    if (c->host_ == body) Detach(*c);
  // Cleared before reattaching, so Attach's walk passes this component by and finds a body higher
  // up, or gives the collider a static body of its own.
  rb.body_ = nullptr;
  if (world_) world_->DestroyBody(body);  // joints on it say goodbye
  if (!rb.object().destroyed()) ReattachUnder(rb.object());
}

void PhysicsSystem::AddCollider(Collider2D& c) {
  if (c.registered_) return;
  EnsureWorld();
  c.registered_ = true;
  // Kept in creation order: the order of every answer about several colliders.
  auto at = std::lower_bound(colliders_.begin(), colliders_.end(), &c,
                             [](const Collider2D* a, const Collider2D* b) { return a->serial_ < b->serial_; });
  // With serials 1, 2 and 5 in the list, a collider with serial 3 goes in before the 5.
  colliders_.insert(at, &c);
  Attach(c);
}

void PhysicsSystem::RemoveCollider(Collider2D& c) {
  if (!c.registered_) return;
  // Pairs end first, while the collider still has its host and attached body; Detach clears both.
  EndPairsOf(c, !c.object().destroyed());
  Detach(c);
  c.registered_ = false;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
}

void PhysicsSystem::AddJoint(Joint2D& j) {
  if (j.registered_) return;
  j.registered_ = true;
  joints_.push_back(&j);
}

void PhysicsSystem::RemoveJoint(Joint2D& j) {
  DestroyJointOf(j);
  j.registered_ = false;
  joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
}

void PhysicsSystem::DestroyJointOf(Joint2D& j) {
  // Box2D calls SayGoodbye for joints that die with a body, not for one destroyed directly, so
  // callers that want the component gone call Lost themselves.
  if (j.joint_ && world_) world_->DestroyJoint(j.joint_);
  j.joint_ = nullptr;
}

void PhysicsSystem::SayGoodbye(b2Joint* joint) {
  // Inside b2World::DestroyBody: only note it, the world is not touched from here.
  if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->Lost();
}

bool PhysicsSystem::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  if (!b2ContactFilter::ShouldCollide(fa, fb)) return false;
  auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
  auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
  if (!a || !b) return true;
  int la = a->object().layer, lb = b->object().layer;
  // Such a layer has no row or bit in the matrix, so its colliders meet everything rather than
  // index or shift out of range.
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return true;
  return (matrix[size_t(la)] >> lb) & 1u;
}

// ---------------- colliders on bodies ----------------

void PhysicsSystem::Attach(Collider2D& c) {
  Detach(c);
  Rigidbody2D* rb = nullptr;
  // The nearest object upwards that has a live body wins, starting with the collider's own. A
  // Rigidbody2D whose body_ is null is passed over.
  for (Object* o = &c.object(); o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    auto* r = o->GetComponent<Rigidbody2D>();
    if (r && r->body_) {
      rb = r;
      break;
    }
  }
  Transform& t = c.transform();
  c.bodyOnOwnObject_ = rb && &rb->object() == &c.object();
  c.listenersAt_ = 0;
  if (rb) {
    c.host_ = rb->body_;
    c.attached_ = rb;
    c.attachedBody_ = rb;
  } else {
    // With no body above it, the collider gets a static one at its own pose. Moving the object
    // then moves this body instead of rebuilding the shapes.
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(t.position().xy());
    def.angle = AngleOf(t);
    c.ownStatic_ = world().CreateBody(&def);
    c.host_ = c.ownStatic_;
    c.attached_.reset();
    c.attachedBody_ = nullptr;
  }
  c.lastPosition_ = t.position();
  c.lastRotation_ = t.rotation();
  c.lastAngle_ = AngleOf(t);
  c.syncedAt_ = 0;
  Rebuild(c);
}

void PhysicsSystem::Detach(Collider2D& c) {
  if (!c.host_) return;
  b2Body* host = c.host_;
  for (b2Fixture* f : c.fixtures_) host->DestroyFixture(f);
  c.fixtures_.clear();
  if (c.ownStatic_) {
    world_->DestroyBody(c.ownStatic_);
    c.ownStatic_ = nullptr;
  } else if (Rigidbody2D* rb = c.attached_.get(); rb && rb->body_ == host) {
    // The body has lost shapes that counted towards its mass, so the mass is worked out again. The
    // test of body_ against host skips a body that is gone or has been replaced.
    rb->ApplyMass();
  }
  c.host_ = nullptr;
  c.attached_.reset();
  c.attachedBody_ = nullptr;
  c.bodyOnOwnObject_ = false;
  c.listenersAt_ = 0;
}

void PhysicsSystem::Rebuild(Collider2D& c) {
  if (!c.host_) return;
  // Makes the next sync go through Place again, whatever the clock says.
  c.syncedAt_ = 0;
  for (b2Fixture* f : c.fixtures_) c.host_->DestroyFixture(f);
  c.fixtures_.clear();
  Rigidbody2D* rb = c.host_ == c.ownStatic_ ? nullptr : c.attached_.get();
  Vec2 relPos;
  float relAngle = 0;
  if (rb) Relative(rb->transform(), c.transform(), relPos, relAngle);
  Vec3 s3 = c.transform().lossyScale();
  Vec2 scale{s3.x, s3.y};
  std::vector<b2Shape*> shapes;
  c.BuildShapes(scale, relPos, relAngle, shapes);
  b2FixtureDef def;
  def.friction = std::max(0.0f, c.material.friction);
  def.restitution = std::max(0.0f, c.material.bounciness);
  def.density = std::max(0.0f, c.density);
  def.isSensor = c.isTrigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  for (b2Shape* s : shapes) {
    // Box2D stops the program on a body whose shapes weigh more than a float holds (a scene's
    // radius of 1e24): such a shape is left out.
    b2MassData md;
    s->ComputeMass(&md, def.density);
    // Box2D adds up the masses of a body's shapes. A limit of 1e18 is far below the largest float,
    // about 3.4e38, which leaves room for the sum. The comparison also needs finite values, so a
    // NaN mass is refused.
    if (std::isfinite(md.mass) && std::isfinite(md.I) && md.mass < 1e18f && md.I < 1e18f) {
      def.shape = s;
      c.fixtures_.push_back(c.host_->CreateFixture(&def));
    } else {
      Log::Warn("a collider on \"", c.object().name, "\" is too large to simulate (its shape weighs ", md.mass,
                "); that shape is left out");
    }
    // CreateFixture copies the shape, so this one is freed whether or not it was used.
    delete s;
  }
  if (rb) rb->ApplyMass();
  c.appliedTrigger_ = c.isTrigger;
  c.appliedMaterial_ = c.material;
  c.appliedLayer_ = c.object().layer;
  c.signature_.clear();
  c.Signature(c.signature_);
  // Tested before the five placement values are added, so it speaks of the collider's own settings
  // alone. With a NaN among them, SyncCollider rebuilds without comparing.
  c.signatureNaN_ = std::any_of(c.signature_.begin(), c.signature_.end(), [](float v) { return v != v; });
  // Place and SyncCollider find these values by counting five from the end, so their number and
  // order must match there. With three settings of its own the signature holds eight values, and
  // the scale starts at index 3.
  c.signature_.insert(c.signature_.end(), {scale.x, scale.y, relPos.x, relPos.y, relAngle});
}

void PhysicsSystem::ReattachUnder(Object& o) {
  std::vector<Collider2D*> list;
  for (Collider2D* c : colliders_)
    if (c->transform().IsChildOf(o.transform())) list.push_back(c);
  for (Collider2D* c : list) Attach(*c);
}

// ---------------- the step ----------------

void PhysicsSystem::SyncTransforms() {
  EnsureWorld();
  for (Rigidbody2D* rb : bodies_) SyncBody(*rb);
  for (Collider2D* c : colliders_) SyncCollider(*c);
}

void PhysicsSystem::SyncForQuery() {
  // In a run of 100 ray casts the first places everything and the other 99 return here. Outside a
  // run the flag stays false, so queries there place afresh.
  if (queryRuns_ > 0 && runSynced_) return;
  SyncTransforms();
  runSynced_ = queryRuns_ > 0;
}

void PhysicsSystem::SyncOne(Collider2D& c) {
  EnsureWorld();
  if (!c.host_) return;
  if (Rigidbody2D* rb = c.attachedRigidbody(); rb && rb->body_ == c.host_) SyncBody(*rb);
  SyncCollider(c);
}

void PhysicsSystem::SyncBody(Rigidbody2D& body) {
  Rigidbody2D* rb = &body;
  // Comes before the early return because the change clock follows transforms, not the fields of
  // the component.
  rb->ApplySettings();
  Transform& t = rb->transform();
  // Nothing up its hierarchy changed since the pose last matched: nothing to give the body.
  if (rb->syncedAt_ != 0 && t.changedAt() <= rb->syncedAt_) return;
  if (Vec3 s = t.lossyScale(); !(s == rb->lastWrittenScale)) {
    rb->lastWrittenScale = s;
    rb->ApplyMass();  // a custom centre follows the scale
  }
  Vec3 p = t.position();
  Quat q = t.rotation();
  // PostStep stores the pose it wrote in these same fields, so a difference here means the object
  // was moved by something else.
  if (!(p == rb->lastWrittenPosition) || !(q == rb->lastWrittenRotation)) {
    const float angle = q.ZDegrees() * kDegToRad;  // AngleOf(t), from the rotation just read
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle)) {
      Log::Error("physics: \"", rb->object().name, "\" was placed at a position that is not a number; the body stays");
      rb->lastWrittenPosition = p;
      rb->lastWrittenRotation = q;
      return;
    }
    rb->body_->SetTransform(ToB2(p.xy()), angle);
    // SetTransform does not wake a sleeping body, which would otherwise stay hanging where it was
    // put.
    rb->body_->SetAwake(true);
    rb->writtenBodyPosition = p.xy();
    rb->writtenBodyAngle = angle;
    rb->lastWrittenPosition = p;
    rb->lastWrittenRotation = q;
  }
  // A scale that is not a number is looked at again next time, as it always was.
  if (rb->lastWrittenScale == rb->lastWrittenScale) rb->syncedAt_ = Transform::changeClock();
}

void PhysicsSystem::SyncCollider(Collider2D& collider) {
  Collider2D* c = &collider;
  if (!c->host_) return;
  Transform& t = c->transform();
  Rigidbody2D* rb = c->ownStatic_ ? nullptr : c->attachedBody_;
  // On its body's own object only the scale places it; otherwise the whole hierarchy does.
  const bool onBodyObject = rb && &rb->transform() == &t;
  const bool placed = c->syncedAt_ != 0 && c->syncedWith_ == rb &&
                      (onBodyObject ? t.scaledAt() : t.changedAt()) <= c->syncedAt_;
  // False means Place has just rebuilt the fixtures with the current settings, so nothing is left
  // to compare.
  if (!placed && !Place(*c, rb)) return;
  const std::vector<float>& sig = c->signature_;
  const size_t own = sig.size() >= 5 ? sig.size() - 5 : 0;
  // Catches shape settings assigned directly, which do not show in the transform's clock.
  if (c->signatureNaN_ || !c->SameSignature(sig.data(), own)) {
    Rebuild(*c);
    return;
  }
  if (c->appliedTrigger_ != c->isTrigger || !(c->appliedMaterial_ == c->material) ||
      c->appliedLayer_ != c->object().layer)
    ApplyFixtureSettings(*c);
}

bool PhysicsSystem::Place(Collider2D& collider, Rigidbody2D* rb) {
  Collider2D* c = &collider;
  Transform& t = c->transform();
  if (c->ownStatic_) {
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!(p == c->lastPosition_) || !(q == c->lastRotation_)) {
      // AngleOf(t), from the rotation just read (the same as last time when only the position moved).
      const float angle = q == c->lastRotation_ ? c->lastAngle_ : q.ZDegrees() * kDegToRad;
      // A pose that is not finite leaves the static body where it last was.
      if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle)) c->ownStatic_->SetTransform(ToB2(p.xy()), angle);
      c->lastPosition_ = p;
      c->lastRotation_ = q;
      c->lastAngle_ = angle;
    }
  }
  // Geometry, scale or placement on the body changed: new fixtures. The signature ends with the
  // scale and the placement on the body (five values), after the collider's own settings.
  const std::vector<float>& sig = c->signature_;
  const size_t own = sig.size() >= 5 ? sig.size() - 5 : 0;
  Vec3 s3 = t.lossyScale();
  Vec2 relPos;
  float relAngle = 0;
  if (rb) Relative(rb->transform(), t, relPos, relAngle);
  const float* at = sig.data() + own;
  const float now[5] = {s3.x, s3.y, relPos.x, relPos.y, relAngle};
  bool same = sig.size() >= 5;
  // A NaN fails this test and leads to a rebuild. A child slid from x 1 to 1.5 on its body differs
  // by 0.5 in the third value and is rebuilt too.
  for (int k = 0; same && k < 5; ++k) same = std::fabs(at[k] - now[k]) <= 1e-6f;
  if (!same) {
    Rebuild(*c);
    return false;
  }
  // A pose that is not a number is looked at again next time, as it always was.
  if (!c->ownStatic_ || (c->lastPosition_ == c->lastPosition_ && c->lastRotation_ == c->lastRotation_)) {
    c->syncedAt_ = Transform::changeClock();
    c->syncedWith_ = rb;
  }
  return true;
}

void PhysicsSystem::ApplyFixtureSettings(Collider2D& collider) {
  Collider2D* c = &collider;
  if (c->appliedTrigger_ != c->isTrigger) {
    c->appliedTrigger_ = c->isTrigger;
    for (b2Fixture* f : c->fixtures_) f->SetSensor(c->isTrigger);
  }
  if (!(c->appliedMaterial_ == c->material)) {
    c->appliedMaterial_ = c->material;
    // Box2D mixes these values when a contact is made, so contacts that already exist keep theirs.
    for (b2Fixture* f : c->fixtures_) {
      f->SetFriction(std::max(0.0f, c->material.friction));
      f->SetRestitution(std::max(0.0f, c->material.bounciness));
    }
  }
  if (c->appliedLayer_ != c->object().layer) {
    c->appliedLayer_ = c->object().layer;
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
}

void PhysicsSystem::PreStep(float dt) {
  // Goes first so that pending moves are measured from where the transforms put the bodies.
  SyncTransforms();
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    if (rb->hasPendingMove || rb->hasPendingRotation) {
      // Box2D moves a body at most b2_maxTranslation per step: longer moves are placements.
      bool far = rb->hasPendingMove && (ToB2(rb->pendingMove) - b->GetPosition()).Length() > 0.9f * b2_maxTranslation;
      if (b->GetType() == b2_kinematicBody && !far) {
        b2Vec2 v = b->GetLinearVelocity();
        float w = b->GetAngularVelocity();
        // The velocity that covers the distance in exactly one step: 0.5 units with a dt of 0.02
        // gives 25 units per second. PostStep takes it away again. This divides by dt, so dt must
        // be above zero.
        if (rb->hasPendingMove) v = (1.0f / dt) * (ToB2(rb->pendingMove) - b->GetPosition());
        if (rb->hasPendingRotation) w = (rb->pendingRotation * kDegToRad - b->GetAngle()) / dt;
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(w);
      } else {
        b->SetTransform(rb->hasPendingMove ? ToB2(rb->pendingMove) : b->GetPosition(),
                        rb->hasPendingRotation ? rb->pendingRotation * kDegToRad : b->GetAngle());
        b->SetAwake(true);
      }
    }
    if (rb->constraints & kFreezePosition) {
      // Read after a pending placement, so a placement still moves a frozen body, while PostStep
      // undoes what the solver does to the frozen axes.
      rb->frozenAt = FromB2(b->GetPosition());
      b2Vec2 v = b->GetLinearVelocity();
      if (rb->constraints & kFreezePositionX) v.x = 0;
      if (rb->constraints & kFreezePositionY) v.y = 0;
      b->SetLinearVelocity(v);
    }
  }
  // Joints: made when missing, re-made when their settings changed.
  std::vector<Joint2D*> list = joints_;
  // Walks a copy, since a joint that is lost goes with its component and RemoveJoint erases from
  // joints_.
  for (Joint2D* j : list) {
    if (j->gone_ || !j->isActiveAndEnabled()) continue;
    Rigidbody2D* own = j->attachedRigidbody();
    Rigidbody2D* other = j->connectedBody.get();
    if (j->connectedBody.empty_since_set() || (other && !other->body_)) {
      // The connected body went away.
      DestroyJointOf(*j);
      j->Lost();
      continue;
    }
    // Unlike a lost connected body, this ends just the Box2D joint. The component stays, and the
    // joint is made again once its own object has a body.
    if (!own || !own->body_) {
      DestroyJointOf(*j);
      if (!own && !j->warnedNoBody_) Log::Warn("physics: the joint on \"", j->object().name, "\" needs a Rigidbody2D on its object");
      j->warnedNoBody_ = j->warnedNoBody_ || !own;
      continue;
    }
    scratch_.clear();
    j->Signature(scratch_);
    // Anchors are in local coordinates, scale included, so a change of either object's scale has
    // to re-make the joint.
    Vec3 s = own->transform().lossyScale();
    scratch_.insert(scratch_.end(), {s.x, s.y});
    if (other) {
      Vec3 os = other->transform().lossyScale();
      scratch_.insert(scratch_.end(), {os.x, os.y});
    }
    bool same = j->joint_ && j->madeWith_ == Handle<Rigidbody2D>(own) && j->madeConnected_ == Handle<Rigidbody2D>(other) &&
                SameSignature(scratch_, j->signature_);
    if (same) continue;
    // Re-made for the same two bodies, it keeps the relative angle it was first made at.
    bool sameBodies = j->madeWith_ == Handle<Rigidbody2D>(own) && j->madeConnected_ == Handle<Rigidbody2D>(other);
    // A joint first made at 0 radians and re-made at 0.5 still measures from 0, so editing its
    // limits does not shift them. A new partner starts a new reference.
    if (!sameBodies) j->hasReferenceAngle_ = false;
    DestroyJointOf(*j);
    // Box2D does not accept a joint from a body to itself, so none is made while both ends are the
    // same.
    if (own->body_ == (other ? other->body_ : ground_)) continue;
    j->joint_ = j->Create(*own, other);
    j->joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
    j->madeWith_ = own;
    j->madeConnected_ = other;
    // The signature after creation (an automatic connected anchor has been filled in).
    j->signature_.clear();
    j->Signature(j->signature_);
    j->signature_.insert(j->signature_.end(), {s.x, s.y});
    if (other) {
      Vec3 os = other->transform().lossyScale();
      j->signature_.insert(j->signature_.end(), {os.x, os.y});
    }
    // Creating a joint does not wake its bodies, and sleeping ones would not respond to it.
    own->body_->SetAwake(true);
    if (other) other->body_->SetAwake(true);
  }
}

void PhysicsSystem::PostStep(float dt) {
  (void)dt;
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    if (b->GetType() == b2_staticBody) continue;
    if (rb->constraints & kFreezePosition) {
      b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
      if (rb->constraints & kFreezePositionX) p.x = rb->frozenAt.x, v.x = 0;
      if (rb->constraints & kFreezePositionY) p.y = rb->frozenAt.y, v.y = 0;
      if (p != b->GetPosition()) b->SetTransform(p, b->GetAngle());
      b->SetLinearVelocity(v);
    }
    if (rb->hasPendingMove || rb->hasPendingRotation) {
      if (b->GetType() == b2_kinematicBody) {
        // Without this the body would keep the velocity PreStep gave it and glide past its target
        // in the next step.
        if (rb->hasPendingMove) b->SetLinearVelocity({0, 0});
        if (rb->hasPendingRotation) b->SetAngularVelocity(0);
      }
      rb->hasPendingMove = rb->hasPendingRotation = false;
    }
    // Write the pose back when the body moved since it was last given or written.
    Transform& t = rb->transform();
    b2Vec2 bp = b->GetPosition();
    float angle = b->GetAngle();
    // Not moved, and its transform as it was when the pose last matched: nothing to write or read.
    if (bp.x == rb->writtenBodyPosition.x && bp.y == rb->writtenBodyPosition.y && angle == rb->writtenBodyAngle &&
        rb->syncedAt_ != 0 && t.changedAt() <= rb->syncedAt_) {
      rb->syncedAt_ = Transform::changeClock();
      continue;
    }
    if (bp.x != rb->writtenBodyPosition.x || bp.y != rb->writtenBodyPosition.y) {
      // Box2D has no depth, so z is kept from the transform.
      t.SetPosition({bp.x, bp.y, t.position().z});
      rb->writtenBodyPosition = FromB2(bp);
    }
    if (angle != rb->writtenBodyAngle) {
      t.SetRotation(Quat::FromZ(angle * kRadToDeg));
      rb->writtenBodyAngle = angle;
    }
    // Read back rather than copied from the body: setting a world pose under a parent can round,
    // and SyncBody compares with what the transform returns.
    rb->lastWrittenPosition = t.position();
    rb->lastWrittenRotation = t.rotation();
    if (rb->syncedAt_ != 0 && rb->lastWrittenPosition == rb->lastWrittenPosition &&
        rb->lastWrittenRotation == rb->lastWrittenRotation)
      rb->syncedAt_ = Transform::changeClock();
  }
}

void PhysicsSystem::BreakJoints(float dt) {
  std::vector<Joint2D*> list = joints_;
  for (Joint2D* j : list) {
    if (!j->joint_ || j->gone_) continue;
    if (std::isinf(j->breakForce) && std::isinf(j->breakTorque)) continue;
    // Box2D keeps impulses, and 1/dt turns them into forces. An impulse of 0.4 over a dt of 0.02
    // is a force of 20, which breaks a joint with a breakForce of 15; a force equal to the limit
    // holds.
    float f = j->joint_->GetReactionForce(1.0f / dt).Length();
    float tq = std::fabs(j->joint_->GetReactionTorque(1.0f / dt));
    if (f > j->breakForce || tq > j->breakTorque) {
      DestroyJointOf(*j);
      // Taken before Lost, so that the message is sent only if the object can still be reached
      // afterwards.
      Handle<Object> owner(&j->object());
      j->Lost();
      if (Object* o = owner.get()) o->SendMessage("OnJointBreak2D");
    }
  }
}

void PhysicsSystem::Step(float dt) {
  EnsureWorld();
  // A query run that spans this step must place things again at its next query.
  runSynced_ = false;
  PreStep(dt);
  // 8 velocity and 3 position iterations: more make stacks and joints stiffer and cost more time.
  world_->Step(dt, 8, 3);
  PostStep(dt);
  BreakJoints(dt);
  now_.clear();
  CollectPairs(now_);
  // Comes last, when the world is no longer inside its own step and the transforms already hold
  // the new poses.
  Dispatch(now_);
}

void PhysicsSystem::FixedStep() { Step(Time::fixedDeltaTime); }

}  // namespace engine
