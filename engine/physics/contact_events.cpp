// Trigger and collision events. After each step the touching collider pairs are collected (Box2D's
// touching contacts, plus trigger overlaps between a kinematic body and a kinematic or static one,
// which Box2D does not track) and compared with the pairs of the step before: a new pair enters, a kept pair stays, a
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

// Whether two of the boxes Box2D keeps for shapes come within a hundredth of each other.
bool BoxesMeet(const b2AABB& x, const b2AABB& y) {
  constexpr float kMargin = 0.01f;
  return !(x.lowerBound.x > y.upperBound.x + kMargin || y.lowerBound.x > x.upperBound.x + kMargin ||
           x.lowerBound.y > y.upperBound.y + kMargin || y.lowerBound.y > x.upperBound.y + kMargin);
}

uint32_t TriggerHook(int kind) { return kHookTriggerEnter2D << kind; }
uint32_t CollisionHook(int kind) { return kHookCollisionEnter2D << kind; }

// Whether some component of the collider's object, or of its body's object when that is another
// one, overrides the hook (the objects keep the hooks of their components together).
bool Wants(Collider2D& c, uint32_t hook) { return (c.contactListeners() & hook) != 0; }

// Calls f on every component with the hook on the collider's object, and on its body's object
// when that is another one. Components added by a callback are reached too; none goes away before
// the frame ends.
template <class F>
void EachReceiver(Collider2D& c, uint32_t hook, F&& f) {
  Object* objects[2] = {&c.object(), nullptr};
  if (Rigidbody2D* rb = c.bodyOnOwnObject() ? nullptr : c.attachedRigidbody(); rb && &rb->object() != &c.object())
    objects[1] = &rb->object();
  for (Object* o : objects) {
    if (!o || !o->activeInHierarchy() || !(o->componentHooks() & hook)) continue;
    for (size_t k = 0; k < o->components().size(); ++k) {
      Component& comp = *o->components()[k];
      if (comp.hooks() & hook) f(comp);
    }
  }
}
}  // namespace

uint32_t Collider2D::ContactListenersNow() const {
  uint32_t out = 0;
  const Object& own = object();
  if (own.activeInHierarchy()) out |= own.componentHooks();
  Rigidbody2D* rb = bodyOnOwnObject() ? nullptr : attachedRigidbody();
  if (rb && &rb->object() != &own && rb->object().activeInHierarchy()) out |= rb->object().componentHooks();
  return out & kContactHooks;
}

namespace {
// Appends the points of `contact` to `to`, seen from the receiver of `col` (col.otherCollider),
// whose collision is already filled in.
void AppendPoints(std::vector<ContactPoint2D>& to, const Collision2D& col, b2Contact* contact) {
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  const b2Manifold* m = contact->GetManifold();
  bool selfIsA = ColliderOf(contact->GetFixtureA()) == col.otherCollider;
  Vec2 n = FromB2(wm.normal);
  if (selfIsA) n = -n;  // Box2D's normal points from A to B
  for (int i = 0; i < m->pointCount; ++i) {
    ContactPoint2D p;
    p.point = FromB2(wm.points[i]);
    p.normal = n;
    p.separation = wm.separations[i];
    p.normalImpulse = m->points[i].normalImpulse;
    p.relativeVelocity = col.relativeVelocity;
    p.collider = col.otherCollider;
    p.otherCollider = col.collider;
    p.rigidbody = col.otherRigidbody;
    p.otherRigidbody = col.rigidbody;
    to.push_back(p);
  }
}
}  // namespace

namespace {
// Whether some side of `a` has every corner of `b` beyond it by more than `gap`: the corners of b
// are taken into a's frame once, then each side of a is looked at in turn.
bool SideOfAHasBBeyond(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb,
                       float gap) {
  b2Vec2 corners[b2_maxPolygonVertices];
  const b2Transform rel = b2MulT(xa, xb);
  for (int j = 0; j < b.m_count; ++j) corners[j] = b2Mul(rel, b.m_vertices[j]);
  for (int i = 0; i < a.m_count; ++i) {
    const b2Vec2 n = a.m_normals[i];
    const b2Vec2 v = a.m_vertices[i];
    bool beyond = true;
    for (int j = 0; j < b.m_count && beyond; ++j) beyond = b2Dot(n, corners[j] - v) > gap;
    if (beyond) return true;
  }
  return false;
}

bool ShapesClearlyApart(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
  if (a->GetType() != b2Shape::e_polygon || b->GetType() != b2Shape::e_polygon) return false;
  return PolygonsClearlyApart(*static_cast<const b2PolygonShape*>(a), xa, *static_cast<const b2PolygonShape*>(b), xb);
}
}  // namespace

bool PolygonsClearlyApart(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb) {
  const float gap = a.m_radius + b.m_radius + 0.001f;
  return SideOfAHasBBeyond(a, xa, b, xb, gap) || SideOfAHasBBeyond(b, xb, a, xa, gap);
}

void FillCollision(Collision2D& out, Collider2D& self, Collider2D& other, b2Contact* contact) {
  out.collider = &other;
  out.otherCollider = &self;
  out.rigidbody = other.attachedRigidbody();
  out.otherRigidbody = self.attachedRigidbody();
  out.gameObject = &other.object();
  out.relativeVelocity = BodyVelocity(self) - BodyVelocity(other);
  if (contact) AppendPoints(out.contacts, out, contact);
}

void DeliverTrigger(Collider2D& receiver, Collider2D& other, int kind) {
  if (!Wants(receiver, TriggerHook(kind))) return;
  Handle<Collider2D> hr(&receiver), ho(&other);
  Collider2D* o = &other;  // both there until a handler has run
  bool ran = false;
  EachReceiver(receiver, TriggerHook(kind), [&](Component& c) {
    if (ran && (!(o = ho.get()) || !hr.get())) return;
    ran = true;
    if (kind == 0) c.OnTriggerEnter2D(*o);
    else if (kind == 1) c.OnTriggerStay2D(*o);
    else c.OnTriggerExit2D(*o);
  });
}

void DeliverCollision(Collider2D& receiver, const Collision2D& col, int kind) {
  if (!Wants(receiver, CollisionHook(kind))) return;
  Handle<Collider2D> hr(&receiver), ho(col.collider);
  EachReceiver(receiver, CollisionHook(kind), [&](Component& c) {
    if (!ho.get() || !hr.get()) return;
    if (kind == 0) c.OnCollisionEnter2D(col);
    else if (kind == 1) c.OnCollisionStay2D(col);
    else c.OnCollisionExit2D(col);
  });
}

namespace {
// The points of a pair collected without them, from the touching contacts of its two colliders in
// the order of collection, added to a's collision. Box2D's contacts change only in a step (a body
// placed by a handler in between takes its points along).
void PointsNow(b2World& world, Collision2D& ca) {
  Collider2D* a = ca.otherCollider;
  Collider2D* b = ca.collider;
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    Collider2D* x = ColliderOf(c->GetFixtureA());
    Collider2D* y = ColliderOf(c->GetFixtureB());
    if (!((x == a && y == b) || (x == b && y == a))) continue;
    AppendPoints(ca.contacts, ca, c);
  }
}

// Whether either side of the pair has a handler for this kind of event.
bool PairWanted(const PhysicsSystem::PairState& s, int kind) {
  Collider2D* a = s.a.get();
  Collider2D* b = s.b.get();
  if (!a || !b) return false;
  const uint32_t hook = s.trigger ? TriggerHook(kind) : CollisionHook(kind);
  return Wants(*a, hook) || Wants(*b, hook);
}

// The same for an entry in pairs_.
bool ListedPairWanted(const PhysicsSystem::PairState& s, int kind) {
  const uint32_t hook = s.trigger ? TriggerHook(kind) : CollisionHook(kind);
  return ((s.x->contactListeners() | s.y->contactListeners()) & hook) != 0;
}

// `s` is a copy, taken from the list before its points were marked as handed out; `points` the
// buffer its places are in. `wanted`: the caller has just seen that someone listens.
void DeliverPair(const PhysicsSystem::PairState& s, const std::vector<ContactPoint2D>& points, int kind,
                 bool wanted = false) {
  Collider2D* a = s.a.get();
  Collider2D* b = s.b.get();
  if (!a || !b || !(wanted || PairWanted(s, kind))) return;
  if (s.trigger) {
    DeliverTrigger(*a, *b, kind);
    if ((a = s.a.get()) && (b = s.b.get())) DeliverTrigger(*b, *a, kind);
    return;
  }
  Collision2D ca, cb;
  FillCollision(ca, *a, *b, nullptr);
  FillCollision(cb, *b, *a, nullptr);
  if (kind != 2) {
    if (s.pointsLater) PointsNow(PhysicsSystem::Get().world(), ca);
    else if (s.pointCount > 0 && size_t(s.pointsAt) + s.pointCount <= points.size())
      ca.contacts.assign(points.begin() + s.pointsAt, points.begin() + s.pointsAt + s.pointCount);
    cb.contacts.reserve(ca.contacts.size());
    for (ContactPoint2D p : ca.contacts) {
      p.normal = -p.normal;
      p.relativeVelocity = cb.relativeVelocity;
      std::swap(p.collider, p.otherCollider);
      std::swap(p.rigidbody, p.otherRigidbody);
      cb.contacts.push_back(p);
    }
  }
  DeliverCollision(*a, ca, kind);
  if (s.a.get() && s.b.get()) DeliverCollision(*b, cb, kind);
}

}  // namespace

PhysicsSystem::PairState* PhysicsSystem::FindPair(PairList& list, const PairKey& k) {
  auto it = std::lower_bound(list.begin(), list.end(), k, [](const auto& e, const PairKey& key) { return e.first < key; });
  return it != list.end() && !(k < it->first) ? &it->second : nullptr;
}

void PhysicsSystem::CollectPairs(PairList& out) {
  // First every touching fixture pair, as (key, where found) entries; then, in key order, one
  // entry per collider pair, walking the pairs of the step before alongside; each pair is put
  // among those that enter, stay or exit as it is made.
  std::vector<Touch>& found = touches_;
  found.clear();
  points_.clear();
  enters_.clear();
  stays_.clear();
  exits_.clear();
  // Each entry's key and place also as one number (see below), and every higher serial's bits.
  std::vector<uint64_t>& order = touchOrder_;
  order.clear();
  uint64_t serialBits = 0;
  auto note = [&](Collider2D* x, Collider2D* y, bool trigger, b2Contact* contact) {
    if (!x || !y || x == y || !x->registered_ || !y->registered_) return;
    uint64_t sx = x->serial_, sy = y->serial_;
    if (sx > sy) {
      std::swap(x, y);
      std::swap(sx, sy);
    }
    const size_t at = found.size();
    found.push_back({PairKey{sx, sy}, at, x, y, contact, trigger});
    order.push_back(sx << 40 | sy << 16 | at);
    serialBits |= sy;
  };
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    note(ColliderOf(fa), ColliderOf(fb), fa->IsSensor() || fb->IsSensor(), c);
  }
  CollectStillTriggers(note);
  // In key order, fixture pairs of one key in the order they came. With serials below 2^24 and
  // fewer than 2^16 entries, key and place make one number each, sorted as plain numbers;
  // otherwise the entries themselves are sorted and taken in turn.
  constexpr uint64_t kSerialLimit = uint64_t(1) << 24;
  constexpr size_t kPlaceLimit = size_t(1) << 16;
  const size_t n = found.size();
  const bool packed = n < kPlaceLimit && serialBits < kSerialLimit;  // a < b in every key
  if (packed) {
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  } else {
    auto keyLess = [](const Touch& x, const Touch& y) { return x.key < y.key; };
    if (!std::is_sorted(found.begin(), found.end(), keyLess))
      std::sort(found.begin(), found.end(),
                [](const Touch& x, const Touch& y) { return x.key < y.key || (!(y.key < x.key) && x.seq < y.seq); });
    order.clear();
    for (size_t r = 0; r < n; ++r) order.push_back(r);
  }
  const uint64_t placeBits = packed ? kPlaceLimit - 1 : ~uint64_t(0);
  const Touch* touches = found.data();
  const uint64_t* sorted = order.data();
  const std::pair<PairKey, PairState>* before = pairs_.data();  // pairs_ does not change here
  const size_t previous = pairs_.size();
  out.clear();
  out.reserve(n + previous);
  // A pair made for this step, with the one of the step before under its key (if any).
  auto add = [&](const PairKey& k, const PairState& s, const PairState* was) {
    const size_t at = out.size();
    out.emplace_back(k, s);
    if (!was) {
      enters_.emplace_back(k, at);
    } else if (was->trigger != s.trigger) {
      exits_.emplace_back(k, *was);  // solid became trigger or back: one kind ends, the other begins
      enters_.emplace_back(k, at);
    } else {
      stays_.emplace_back(k, at);
    }
  };
  // Box2D re-creates the contacts of a body whose type changed, or of a rebuilt shape, one step
  // before it looks at them again: a pair that touched and still overlaps keeps touching.
  auto keepIfOverlapping = [&](const std::pair<PairKey, PairState>& was) {
    Collider2D* x = was.second.x;  // in pairs_: both there
    Collider2D* y = was.second.y;
    if (!StillOverlapping(*x, *y)) {
      exits_.push_back(was);
      return;
    }
    PairState s;
    s.a = s.x = x;
    s.b = s.y = y;
    s.trigger = x->isTrigger || y->isTrigger;
    add(was.first, s, &was.second);
  };
  size_t j = 0;  // pairs of the step before it are behind the key being built
  for (size_t r = 0; r < n;) {
    const Touch& first = touches[sorted[r] & placeBits];
    const PairKey k = first.key;
    for (; j < previous && before[j].first < k; ++j) keepIfOverlapping(before[j]);
    const PairState* was = j < previous && !(k < before[j].first) ? &before[j++].second : nullptr;
    PairState s;
    s.a = s.x = first.x;
    s.b = s.y = first.y;
    s.pointsAt = uint32_t(points_.size());
    int later = -1;  // worked out at the first solid contact of the pair
    for (; r < n; ++r) {
      const Touch& t = touches[sorted[r] & placeBits];
      if (t.key.a != k.a || t.key.b != k.b) break;
      s.trigger = s.trigger || t.trigger;
      if (!t.contact || t.trigger) continue;
      // Touching in the step before as a solid pair too, it stays (or becomes a trigger pair):
      // its points go only to a stay handler.
      if (later < 0)
        later = was && !was->trigger && !Wants(*t.x, CollisionHook(1)) && !Wants(*t.y, CollisionHook(1)) ? 1 : 0;
      if (later) {
        s.pointsLater = true;
        continue;
      }
      Collision2D head;
      FillCollision(head, *t.x, *t.y, nullptr);
      AppendPoints(points_, head, t.contact);
    }
    s.pointCount = uint32_t(points_.size() - s.pointsAt);
    add(k, s, was);
  }
  for (; j < previous; ++j) keepIfOverlapping(before[j]);
}

template <class Note>
void PhysicsSystem::CollectStillTriggers(Note& note) {
  // Triggers between a kinematic body and a kinematic or static one: our own overlap test, from the
  // kinematic side (usually a handful of parked or frozen bodies), against the colliders of the
  // enabled bodies that are not dynamic (a short list beside the world's tree). The boxes are
  // those Box2D keeps for each shape, which hold it wherever its body stands now; b2TestOverlap
  // counts shapes closer than a few epsilons as overlapping, and the margin is far wider than that.
  constexpr float kMargin = 0.01f;
  auto apart = [](const b2AABB& x, const b2AABB& y) {
    return x.lowerBound.x > y.upperBound.x + kMargin || y.lowerBound.x > x.upperBound.x + kMargin ||
           x.lowerBound.y > y.upperBound.y + kMargin || y.lowerBound.y > x.upperBound.y + kMargin;
  };
  bool anyKinematic = false;
  still_.clear();
  for (Collider2D* c : colliders_) {
    if (!c->host_ || c->host_->GetType() == b2_dynamicBody || !c->host_->IsEnabled() || c->fixtures_.empty()) continue;
    anyKinematic = anyKinematic || c->host_->GetType() == b2_kinematicBody;
    Still s{c, {}, false};
    bool first = true;
    for (b2Fixture* f : c->fixtures_) {
      s.sensor = s.sensor || f->IsSensor();
      for (int k = 0, n = f->GetShape()->GetChildCount(); k < n; ++k) {
        if (first) s.box = f->GetAABB(k);
        else s.box.Combine(f->GetAABB(k));
        first = false;
      }
    }
    if (!first) still_.push_back(s);
  }
  if (!anyKinematic) return;
  // Only the colliders near the box around every kinematic one can meet one of them.
  bool firstKinematic = true;
  b2AABB kinematicBox;
  kinematicBox.lowerBound.SetZero();
  kinematicBox.upperBound.SetZero();
  for (const Still& own : still_)
    if (own.collider->host_->GetType() == b2_kinematicBody) {
      if (firstKinematic) kinematicBox = own.box;
      else kinematicBox.Combine(own.box);
      firstKinematic = false;
    }
  candidates_.clear();
  for (const Still& that : still_)
    if (!apart(kinematicBox, that.box)) candidates_.push_back(&that);
  for (const Still& own : still_) {
    Collider2D* c = own.collider;
    if (c->host_->GetType() != b2_kinematicBody) continue;
    // The colliders near its box as a whole (which holds every one of its shapes) first: mostly
    // there is none, and its shapes are not looked at one by one.
    near_.clear();
    for (const Still* that : candidates_)
      if (that->collider != c && (own.sensor || that->sensor) && !apart(own.box, that->box)) near_.push_back(that);
    if (near_.empty()) continue;
    for (b2Fixture* f : c->fixtures_)
      for (int i = 0, n = f->GetShape()->GetChildCount(); i < n; ++i) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
        for (const Still* near : near_) {
          const Still& that = *near;
          Collider2D* other = that.collider;
          if ((!f->IsSensor() && !that.sensor) || apart(box, that.box)) continue;
          for (b2Fixture* g : other->fixtures_) {
            b2Body* gb = g->GetBody();
            if (gb == f->GetBody()) continue;
            if (!f->IsSensor() && !g->IsSensor()) continue;  // solid pairs of such bodies never touch
            // Only the pieces of its shape whose boxes come near are tested, each once.
            const int children = g->GetShape()->GetChildCount();
            bool asked = false, hit = false;
            for (int k = 0; k < children && !hit; ++k) {
              if (apart(box, g->GetAABB(k))) continue;
              if (!asked && !ShouldCollide(f, g)) break;
              asked = true;
              const b2Transform& xf = f->GetBody()->GetTransform();
              hit = !ShapesClearlyApart(f->GetShape(), xf, g->GetShape(), gb->GetTransform()) &&
                    b2TestOverlap(f->GetShape(), i, g->GetShape(), k, xf, gb->GetTransform());
            }
            if (hit) note(c, other, true, nullptr);
          }
        }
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
      if (a->GetType() == b2_staticBody && b->GetType() == b2_staticBody) continue;
      if (!ShouldCollide(f, g)) continue;
      // The boxes Box2D keeps for the shapes hold them where they stand (see CollectStillTriggers):
      // shapes whose boxes are apart by far more than its few epsilons do not overlap.
      for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
        for (int k = 0; k < g->GetShape()->GetChildCount(); ++k)
          if (BoxesMeet(f->GetAABB(i), g->GetAABB(k)) &&
              !ShapesClearlyApart(f->GetShape(), a->GetTransform(), g->GetShape(), b->GetTransform()) &&
              b2TestOverlap(f->GetShape(), i, g->GetShape(), k, a->GetTransform(), b->GetTransform()))
            return true;
    }
  return false;
}

void PhysicsSystem::Dispatch(PairList& now) {
  // CollectPairs has put every pair among those that enter, stay and exit (each in key order).
  // The lists keep their memory between steps; a step run by a handler meanwhile makes its own.
  std::vector<std::pair<PairKey, size_t>> enters, stays;  // with their places in `now`, which becomes pairs_
  PairList exits;
  enters.swap(enters_);
  stays.swap(stays_);
  exits.swap(exits_);
  pairs_.swap(now);
  const uint64_t edits = ++pairEdits_;
  // A pair ended meanwhile (a collider switched off by an earlier callback) is skipped.
  for (const auto& [k, at] : enters)
    if (PairState* s = pairEdits_ == edits ? &pairs_[at].second : FindPair(pairs_, k)) {
      const PairState copy = *s;
      s->pointCount = 0;  // handed out once
      s->pointsLater = false;
      DeliverPair(copy, points_, 0);
    }
  for (const auto& [k, at] : stays) {
    // Nothing ended since the walk: the pair is still in its place.
    PairState* s = pairEdits_ == edits ? &pairs_[at].second : FindPair(pairs_, k);
    if (!s) continue;
    if (s->trigger) {
      // No points to hand out. Neither side listening (checked once for the pair), nothing
      // happens; else each side is asked in turn whether it listens.
      s->pointCount = 0;
      s->pointsLater = false;
      Collider2D* a = s->x;  // in pairs_: both there
      Collider2D* b = s->y;
      const bool aListens = (a->contactListeners() & kHookTriggerStay2D) != 0;
      if (!aListens && !(b->contactListeners() & kHookTriggerStay2D)) continue;
      const Handle<Collider2D> ha = s->a, hb = s->b;  // s may move once a handler ends a pair
      if (aListens) DeliverTrigger(*a, *b, 1);
      if (!aListens || ((a = ha.get()) && (b = hb.get()))) DeliverTrigger(*b, *a, 1);
      continue;
    }
    if (!ListedPairWanted(*s, 1)) continue;  // nobody listens: nothing to hand out
    const PairState copy = *s;
    s->pointCount = 0;
    s->pointsLater = false;
    DeliverPair(copy, points_, 1, true);
  }
  for (auto& [k, s] : exits) DeliverPair(s, points_, 2);
  enters.clear();
  stays.clear();
  exits.clear();
  enters.swap(enters_);
  stays.swap(stays_);
  exits.swap(exits_);
}

void PhysicsSystem::EndPairsOf(Collider2D& c, bool ownSideToo) {
  ++pairEdits_;
  std::vector<PairState> ended;
  size_t w = 0;
  for (size_t r = 0; r < pairs_.size(); ++r) {
    if (pairs_[r].first.a == c.serial() || pairs_[r].first.b == c.serial()) ended.push_back(pairs_[r].second);
    else {
      if (w != r) pairs_[w] = std::move(pairs_[r]);
      ++w;
    }
  }
  pairs_.resize(w);
  for (const PairState& s : ended) {
    Collider2D* a = s.a.get();
    Collider2D* b = s.b.get();
    if (!a || !b) continue;
    Collider2D& other = a == &c ? *b : *a;
    if (other.object().destroyed()) continue;  // going too: it hears nothing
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
