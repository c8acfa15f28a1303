// A bare Box2D copy of the game's physics world, for the benches' peers: every body, fixture,
// shape, filter, flag, sensor, mass and joint as they stand when the copy is made, the same layer
// matrix as a contact filter, and a replay of how the game moved its kinematic and static bodies
// and of the forces it put on its dynamic ones, step by step (recorded from the game's own world),
// so that the copy does the same work as the game's physics without anything of the engine around
// it.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace bench_support {

// Layer pairs that never collide, as the engine's contact filter decides (bit b of matrix[a]).
class LayerFilter : public b2ContactFilter {
 public:
  std::array<uint32_t, 32> matrix{};
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    const auto la = a->GetUserData().pointer, lb = b->GetUserData().pointer;  // layer + 1, 0: none
    if (la == 0 || lb == 0 || la > 32 || lb > 32) return true;
    return (matrix[la - 1] >> (lb - 1)) & 1u;
  }
};

// Where the game had its non-dynamic bodies after one of its frames.
struct Pose {
  uint32_t body;  // index in the copy
  b2BodyType type;
  b2Vec2 position;
  float angle;
};
// The force and turning force the game had put on one of its bodies for a step (the sea's lift and
// drag): Box2D keeps them on the body until its step and offers no way to read them, so they are
// read from its members, whose names the explicit instantiations below give us.
struct Push {
  uint32_t body;  // index in the copy
  b2Vec2 force;
  float torque;
};
struct FrameRecord {
  std::vector<Pose> poses;
  std::vector<Push> pushes;
};
// A body of the game's world with what was put on it, as seen just before the step.
struct SourcePush {
  const b2Body* body;
  b2Vec2 force;
  float torque;
};

namespace detail {
struct BodyForce {
  using type = b2Vec2 b2Body::*;
  friend type MemberOf(BodyForce);
};
struct BodyTorque {
  using type = float b2Body::*;
  friend type MemberOf(BodyTorque);
};
template <class Tag, typename Tag::type M>
struct NameMember {
  friend typename Tag::type MemberOf(Tag) { return M; }
};
template struct NameMember<BodyForce, &b2Body::m_force>;
template struct NameMember<BodyTorque, &b2Body::m_torque>;
}  // namespace detail

// What the game has put on its dynamic bodies for the coming step (call it after its fixed
// updates, before its step).
inline void ReadPushes(b2World& source, std::vector<SourcePush>& out) {
  const auto force = MemberOf(detail::BodyForce{});
  const auto torque = MemberOf(detail::BodyTorque{});
  for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_dynamicBody) continue;
    const b2Vec2 f = b->*force;
    const float t = b->*torque;
    if (f.x != 0 || f.y != 0 || t != 0) out.push_back({b, f, t});
  }
}

class Box2DCopy {
 public:
  // `layerOf` gives a source fixture's layer (or -1); `matrix` is the engine's layer matrix.
  template <class LayerOf>
  Box2DCopy(b2World& source, const std::array<uint32_t, 32>& matrix, LayerOf&& layerOf) {
    filter_.matrix = matrix;
    world_ = std::make_unique<b2World>(source.GetGravity());
    world_->SetContactFilter(&filter_);
    world_->SetAllowSleeping(source.GetAllowSleeping());
    world_->SetWarmStarting(source.GetWarmStarting());
    world_->SetContinuousPhysics(source.GetContinuousPhysics());
    world_->SetSubStepping(source.GetSubStepping());
    // Box2D lists bodies and fixtures newest first: copy them oldest first, as they were made.
    std::vector<b2Body*> bodies;
    for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
      b2Body* s = *it;
      b2BodyDef d;
      d.type = s->GetType();
      d.position = s->GetPosition();
      d.angle = s->GetAngle();
      d.linearVelocity = s->GetLinearVelocity();
      d.angularVelocity = s->GetAngularVelocity();
      d.linearDamping = s->GetLinearDamping();
      d.angularDamping = s->GetAngularDamping();
      d.allowSleep = s->IsSleepingAllowed();
      d.awake = s->IsAwake();
      d.fixedRotation = s->IsFixedRotation();
      d.bullet = s->IsBullet();
      d.enabled = s->IsEnabled();
      d.gravityScale = s->GetGravityScale();
      b2Body* c = world_->CreateBody(&d);
      std::vector<b2Fixture*> fixtures;
      for (b2Fixture* f = s->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
      for (auto fit = fixtures.rbegin(); fit != fixtures.rend(); ++fit) {
        b2Fixture* f = *fit;
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        const int layer = layerOf(f);
        fd.userData.pointer = layer >= 0 && layer < 32 ? static_cast<uintptr_t>(layer + 1) : 0;
        c->CreateFixture(&fd);
        ++fixtures_;
      }
      if (s->GetType() == b2_dynamicBody) {
        b2MassData md;
        s->GetMassData(&md);
        c->SetMassData(&md);
      }
      index_[s] = static_cast<uint32_t>(copies_.size());
      copies_.push_back(c);
    }
    for (b2Joint* j = source.GetJointList(); j; j = j->GetNext()) CopyJoint(*j);
  }

  b2World& world() { return *world_; }
  int bodyCount() const { return static_cast<int>(copies_.size()); }
  int fixtureCount() const { return fixtures_; }
  int jointCount() const { return joints_; }
  int skippedJoints() const { return skippedJoints_; }

  // The poses of the source's non-dynamic bodies that are in the copy, after one game frame, and
  // what the game put on its dynamic bodies for that frame's step (read by ReadPushes).
  void Record(b2World& source, const std::vector<SourcePush>& pushes, FrameRecord& out) const {
    out.poses.clear();
    out.pushes.clear();
    for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) {
      if (b->GetType() == b2_dynamicBody) continue;
      auto it = index_.find(b);
      if (it != index_.end()) out.poses.push_back({it->second, b->GetType(), b->GetPosition(), b->GetAngle()});
    }
    for (const SourcePush& p : pushes) {
      auto it = index_.find(p.body);
      if (it != index_.end()) out.pushes.push_back({it->second, p.force, p.torque});
    }
  }

  // Moves the copy's bodies as the game moved them in this frame (static ones placed, kinematic
  // ones given the velocity that takes them there within the step, far moves placed), puts the
  // game's forces on its dynamic bodies, then steps when the frame has a step.
  void Replay(const FrameRecord& record, bool step, float dt) {
    for (const Pose& p : record.poses) {
      b2Body* b = copies_[p.body];
      if (b->GetType() != p.type) b->SetType(p.type);
      const bool moved = !(b->GetPosition() == p.position) || b->GetAngle() != p.angle;
      if (!moved) {
        if (p.type == b2_kinematicBody && step) {
          b->SetLinearVelocity({0, 0});
          b->SetAngularVelocity(0);
        }
        continue;
      }
      const bool far = (p.position - b->GetPosition()).Length() > 0.9f * b2_maxTranslation;
      if (p.type == b2_kinematicBody && step && !far) {
        b->SetLinearVelocity((1.0f / dt) * (p.position - b->GetPosition()));
        b->SetAngularVelocity((p.angle - b->GetAngle()) / dt);
      } else {
        b->SetTransform(p.position, p.angle);
        b->SetAwake(true);
      }
    }
    if (!step) return;
    for (const Push& p : record.pushes) {
      b2Body* b = copies_[p.body];
      if (b->GetType() != b2_dynamicBody) continue;
      b->ApplyForceToCenter(p.force, true);
      b->ApplyTorque(p.torque, true);
    }
    world_->Step(dt, 8, 3);
  }

 private:
  b2Body* Copy(b2Body* s) const {
    auto it = index_.find(s);
    return it == index_.end() ? nullptr : copies_[it->second];
  }

  void CopyJoint(b2Joint& j) {
    b2Body* a = Copy(j.GetBodyA());
    b2Body* b = Copy(j.GetBodyB());
    if (!a || !b) {
      ++skippedJoints_;
      return;
    }
    switch (j.GetType()) {
      case e_revoluteJoint: {
        auto& r = static_cast<b2RevoluteJoint&>(j);
        b2RevoluteJointDef d;
        d.bodyA = a;
        d.bodyB = b;
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.referenceAngle = r.GetReferenceAngle();
        d.enableLimit = r.IsLimitEnabled();
        d.lowerAngle = r.GetLowerLimit();
        d.upperAngle = r.GetUpperLimit();
        d.enableMotor = r.IsMotorEnabled();
        d.motorSpeed = r.GetMotorSpeed();
        d.maxMotorTorque = r.GetMaxMotorTorque();
        d.collideConnected = r.GetCollideConnected();
        world_->CreateJoint(&d);
        break;
      }
      case e_weldJoint: {
        auto& w = static_cast<b2WeldJoint&>(j);
        b2WeldJointDef d;
        d.bodyA = a;
        d.bodyB = b;
        d.localAnchorA = w.GetLocalAnchorA();
        d.localAnchorB = w.GetLocalAnchorB();
        d.referenceAngle = w.GetReferenceAngle();
        d.stiffness = w.GetStiffness();
        d.damping = w.GetDamping();
        d.collideConnected = w.GetCollideConnected();
        world_->CreateJoint(&d);
        break;
      }
      case e_frictionJoint: {
        auto& f = static_cast<b2FrictionJoint&>(j);
        b2FrictionJointDef d;
        d.bodyA = a;
        d.bodyB = b;
        d.localAnchorA = f.GetLocalAnchorA();
        d.localAnchorB = f.GetLocalAnchorB();
        d.maxForce = f.GetMaxForce();
        d.maxTorque = f.GetMaxTorque();
        d.collideConnected = f.GetCollideConnected();
        world_->CreateJoint(&d);
        break;
      }
      default:
        ++skippedJoints_;
        return;
    }
    ++joints_;
  }

  LayerFilter filter_;
  std::unique_ptr<b2World> world_;
  std::vector<b2Body*> copies_;
  std::unordered_map<const b2Body*, uint32_t> index_;
  int fixtures_ = 0;
  int joints_ = 0;
  int skippedJoints_ = 0;
};

}  // namespace bench_support
