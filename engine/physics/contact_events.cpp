// Trigger and collision events. After each step the touching collider pairs are collected (Box2D's
// touching contacts, plus trigger overlaps between bodies that are not dynamic, which Box2D does not
// track) and compared with the pairs of the step before: a new pair enters, a kept pair stays, a
// vanished pair exits, and a pair that changed between solid and trigger exits as one and enters as
// the other. A contact that Box2D re-creates within a step (a body-type switch, a rebuilt shape)
// therefore reports nothing. Events go out after the step in a fixed order: every enter, then every
// stay, then every exit, each by collider creation order; the world is never touched during Box2D's
// own callbacks.
#include <algorithm>

#include "engine/physics/physics_system.h"

namespace engine {

namespace {
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

Vec2 BodyVelocity(Collider2D& c) {
  Rigidbody2D* rb = c.attachedRigidbody();
  return rb ? rb->velocity() : Vec2{};
}

// Every object that hears about a collider's contacts: its own, and its body's when that is another.
std::vector<Object*> Receivers(Collider2D& c) {
  std::vector<Object*> out{&c.object()};
  if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->object() != &c.object()) out.push_back(&rb->object());
  return out;
}

template <class F>
void EachComponent(Object& o, F&& f) {
  if (!o.activeInHierarchy()) return;
  std::vector<Handle<Component>> list;
  for (auto& c : o.components()) list.emplace_back(c.get());
  for (auto& h : list)
    if (Component* c = h.get()) f(*c);
}
}  // namespace

void FillCollision(Collision2D& out, Collider2D& self, Collider2D& other, b2Contact* contact) {
  out.collider = &other;
  out.otherCollider = &self;
  out.rigidbody = other.attachedRigidbody();
  out.otherRigidbody = self.attachedRigidbody();
  out.gameObject = &other.object();
  out.relativeVelocity = BodyVelocity(self) - BodyVelocity(other);
  if (!contact) return;
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  const b2Manifold* m = contact->GetManifold();
  bool selfIsA = ColliderOf(contact->GetFixtureA()) == &self;
  Vec2 n = FromB2(wm.normal);
  if (selfIsA) n = -n;  // Box2D's normal points from A to B
  for (int i = 0; i < m->pointCount; ++i) {
    ContactPoint2D p;
    p.point = FromB2(wm.points[i]);
    p.normal = n;
    p.separation = wm.separations[i];
    p.normalImpulse = m->points[i].normalImpulse;
    p.relativeVelocity = out.relativeVelocity;
    p.collider = &self;
    p.otherCollider = &other;
    p.rigidbody = out.otherRigidbody;
    p.otherRigidbody = out.rigidbody;
    out.contacts.push_back(p);
  }
}

void DeliverTrigger(Collider2D& receiver, Collider2D& other, int kind) {
  Handle<Collider2D> hr(&receiver), ho(&other);
  for (Object* o : Receivers(receiver))
    EachComponent(*o, [&](Component& c) {
      Collider2D* other2 = ho.get();
      if (!other2 || !hr.get()) return;
      if (kind == 0) c.OnTriggerEnter2D(*other2);
      else if (kind == 1) c.OnTriggerStay2D(*other2);
      else c.OnTriggerExit2D(*other2);
    });
}

void DeliverCollision(Collider2D& receiver, const Collision2D& col, int kind) {
  Handle<Collider2D> hr(&receiver), ho(col.collider);
  for (Object* o : Receivers(receiver))
    EachComponent(*o, [&](Component& c) {
      if (!ho.get() || !hr.get()) return;
      if (kind == 0) c.OnCollisionEnter2D(col);
      else if (kind == 1) c.OnCollisionStay2D(col);
      else c.OnCollisionExit2D(col);
    });
}

namespace {
// Collision data for side b from the points seen by side a.
Collision2D Mirror(const std::vector<ContactPoint2D>& fromA, Collider2D& a, Collider2D& b) {
  Collision2D c;
  FillCollision(c, b, a, nullptr);
  for (ContactPoint2D p : fromA) {
    p.normal = -p.normal;
    p.relativeVelocity = c.relativeVelocity;
    std::swap(p.collider, p.otherCollider);
    std::swap(p.rigidbody, p.otherRigidbody);
    c.contacts.push_back(p);
  }
  return c;
}

void DeliverPair(const PhysicsSystem::PairState& s, int kind) {
  Collider2D* a = s.a.get();
  Collider2D* b = s.b.get();
  if (!a || !b) return;
  if (s.trigger) {
    DeliverTrigger(*a, *b, kind);
    if ((a = s.a.get()) && (b = s.b.get())) DeliverTrigger(*b, *a, kind);
    return;
  }
  Collision2D ca;
  FillCollision(ca, *a, *b, nullptr);
  if (kind != 2) ca.contacts = s.points;
  Collision2D cb = Mirror(kind != 2 ? s.points : std::vector<ContactPoint2D>{}, *a, *b);
  DeliverCollision(*a, ca, kind);
  if (s.a.get() && s.b.get()) DeliverCollision(*b, cb, kind);
}
}  // namespace

void PhysicsSystem::CollectPairs(std::map<PairKey, PairState>& out) {
  auto add = [&](Collider2D* x, Collider2D* y, bool trigger, b2Contact* contact) -> void {
    if (!x || !y || x == y || !x->registered_ || !y->registered_) return;
    if (x->serial() > y->serial()) std::swap(x, y);
    PairState& s = out[{x->serial(), y->serial()}];
    if (!s.a) {
      s.a = x;
      s.b = y;
    }
    s.trigger = s.trigger || trigger;
    if (contact && !trigger) {
      Collision2D c;
      FillCollision(c, *x, *y, contact);
      s.points.insert(s.points.end(), c.contacts.begin(), c.contacts.end());
    }
  };
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    add(ColliderOf(fa), ColliderOf(fb), fa->IsSensor() || fb->IsSensor(), c);
  }
  // Triggers between bodies that are not dynamic: our own overlap test.
  struct Query : b2QueryCallback {
    PhysicsSystem* self;
    b2Fixture* sensor;
    int child;
    std::vector<std::pair<b2Fixture*, int>> found;
    bool ReportFixture(b2Fixture* f) override {
      found.emplace_back(f, 0);
      return true;
    }
  } q;
  q.self = this;
  for (Collider2D* c : colliders_) {
    if (!c->isTrigger || !c->host_ || c->host_->GetType() == b2_dynamicBody || !c->host_->IsEnabled()) continue;
    for (b2Fixture* f : c->fixtures_)
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        q.found.clear();
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
        world_->QueryAABB(&q, box);
        for (auto& [g, unused] : q.found) {
          b2Body* gb = g->GetBody();
          if (gb == f->GetBody() || gb->GetType() == b2_dynamicBody || !gb->IsEnabled()) continue;
          Collider2D* other = ColliderOf(g);
          if (!other || other == c || !ShouldCollide(f, g)) continue;
          bool hit = false;
          for (int k = 0; k < g->GetShape()->GetChildCount() && !hit; ++k)
            hit = b2TestOverlap(f->GetShape(), i, g->GetShape(), k, f->GetBody()->GetTransform(), gb->GetTransform());
          if (hit) add(c, other, true, nullptr);
        }
      }
  }
  // Box2D re-creates the contacts of a body whose type changed, or of a rebuilt shape, one step
  // before it looks at them again: a pair that touched and still overlaps keeps touching.
  for (auto& [k, s] : pairs_) {
    if (out.count(k)) continue;
    Collider2D* x = s.a.get();
    Collider2D* y = s.b.get();
    if (x && y && StillOverlapping(*x, *y)) {
      bool trigger = x->isTrigger || y->isTrigger;
      add(x, y, trigger, nullptr);
    }
  }
}

bool PhysicsSystem::StillOverlapping(Collider2D& x, Collider2D& y) {
  if (!x.registered_ || !y.registered_ || !x.host_ || !y.host_ || x.host_ == y.host_) return false;
  b2Body* a = x.host_;
  b2Body* b = y.host_;
  if (!a->IsEnabled() || !b->IsEnabled()) return false;
  bool anyDynamic = a->GetType() == b2_dynamicBody || b->GetType() == b2_dynamicBody;
  if (anyDynamic)
    for (b2JointEdge* e = a->GetJointList(); e; e = e->next)
      if (e->other == b && !e->joint->GetCollideConnected()) return false;
  for (b2Fixture* f : x.fixtures_)
    for (b2Fixture* g : y.fixtures_) {
      bool sensor = f->IsSensor() || g->IsSensor();
      if (!anyDynamic && !sensor) continue;  // solid bodies that are not dynamic never touch
      if (!ShouldCollide(f, g)) continue;
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
        for (int k = 0; k < g->GetShape()->GetChildCount(); ++k)
          if (b2TestOverlap(f->GetShape(), i, g->GetShape(), k, a->GetTransform(), b->GetTransform())) return true;
    }
  return false;
}

void PhysicsSystem::Dispatch(std::map<PairKey, PairState>& now) {
  std::vector<PairKey> enters, stays;
  std::vector<std::pair<PairKey, PairState>> exits;
  for (auto& [k, s] : now) {
    auto it = pairs_.find(k);
    if (it == pairs_.end()) {
      enters.push_back(k);
    } else if (it->second.trigger != s.trigger) {
      exits.emplace_back(k, it->second);  // solid became trigger or back: one kind ends, the other begins
      enters.push_back(k);
    } else {
      stays.push_back(k);
    }
  }
  for (auto& [k, s] : pairs_)
    if (!now.count(k)) exits.emplace_back(k, s);
  std::sort(exits.begin(), exits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  pairs_ = std::move(now);
  // A pair ended meanwhile (a collider switched off by an earlier callback) is skipped.
  for (const PairKey& k : enters)
    if (auto it = pairs_.find(k); it != pairs_.end()) {
      PairState s = it->second;
      DeliverPair(s, 0);
    }
  for (const PairKey& k : stays)
    if (auto it = pairs_.find(k); it != pairs_.end()) {
      PairState s = it->second;
      DeliverPair(s, 1);
    }
  for (const auto& [k, s] : exits) DeliverPair(s, 2);
}

void PhysicsSystem::EndPairsOf(Collider2D& c, bool ownSideToo) {
  std::vector<PairState> ended;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.a == c.serial() || it->first.b == c.serial()) {
      ended.push_back(it->second);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  for (const PairState& s : ended) {
    Collider2D* a = s.a.get();
    Collider2D* b = s.b.get();
    if (!a || !b) continue;
    Collider2D& other = a == &c ? *b : *a;
    if (s.trigger) {
      DeliverTrigger(other, c, 2);
      if (ownSideToo) DeliverTrigger(c, other, 2);
    } else {
      Collision2D co, cc;
      FillCollision(co, other, c, nullptr);
      DeliverCollision(other, co, 2);
      if (ownSideToo) {
        FillCollision(cc, c, other, nullptr);
        DeliverCollision(c, cc, 2);
      }
    }
  }
}

}  // namespace engine
