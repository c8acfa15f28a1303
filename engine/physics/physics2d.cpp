#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/physics/physics_system.h"

namespace engine {

namespace {
bool Eligible(b2Fixture* f, int mask, Collider2D*& out) {
  auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
  if (!c || !f->GetBody()->IsEnabled() || !c->isActiveAndEnabled()) return false;
  if (!LayerMask(mask).Contains(c->object().layer)) return false;
  out = c;
  return true;
}
}  // namespace

Vec2 Physics2D::gravity() {
  PhysicsSystem::Get().world();
  return PhysicsSystem::Get().gravity;
}
void Physics2D::SetGravity(Vec2 g) {
  b2World& w = PhysicsSystem::Get().world();  // settings are read first, then overridden here
  PhysicsSystem::Get().gravity = g;
  w.SetGravity(ToB2(g));
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  PhysicsSystem::Get().world();
  auto& m = PhysicsSystem::Get().matrix;
  if (ignore) {
    m[size_t(a)] &= ~(1u << b);
    m[size_t(b)] &= ~(1u << a);
  } else {
    m[size_t(a)] |= 1u << b;
    m[size_t(b)] |= 1u << a;
  }
  // Contacts already made are checked again at the next step.
  for (Collider2D* c : PhysicsSystem::Get().colliders())
    if (c->object().layer == a || c->object().layer == b)
      for (b2Fixture* f : c->fixtures()) f->Refilter();
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  PhysicsSystem::Get().world();
  return ((PhysicsSystem::Get().matrix[size_t(a)] >> b) & 1u) == 0;
}

int Physics2D::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  PhysicsSystem::Get().world();
  return static_cast<int>(PhysicsSystem::Get().matrix[size_t(layer)]);
}

void Physics2D::SetSleepingAllowed(bool allowed) { PhysicsSystem::Get().world().SetAllowSleeping(allowed); }

void Physics2D::SyncTransforms() { PhysicsSystem::Get().SyncTransforms(); }
Physics2D::QueryRun::QueryRun() { PhysicsSystem::Get().BeginQueryRun(); }
Physics2D::QueryRun::~QueryRun() { PhysicsSystem::Get().EndQueryRun(); }
void Physics2D::Simulate(float dt) {
  if (dt > 0) PhysicsSystem::Get().Step(dt);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int mask) {
  PhysicsSystem& ps = PhysicsSystem::Get();
  ps.SyncForQuery();
  struct Q : b2QueryCallback {
    b2Vec2 p;
    int mask;
    std::vector<Collider2D*> hits;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = nullptr;
      if (Eligible(f, mask, c) && f->TestPoint(p) && std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
      return true;
    }
  } q;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return {};
  q.p = ToB2(point);
  q.mask = mask;
  b2AABB box;
  box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
  ps.world().QueryAABB(&q, box);
  std::sort(q.hits.begin(), q.hits.end(), [](Collider2D* a, Collider2D* b) { return a->serial() < b->serial(); });
  return q.hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int mask) {
  auto all = OverlapPointAll(point, mask);
  return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int mask) {
  std::vector<RaycastHit2D> out;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return out;
  // Hits at the origin: the colliders that contain it.
  for (Collider2D* c : OverlapPointAll(origin, mask)) {
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.point = origin;
    h.normal = -direction.Normalized();
    out.push_back(h);
  }
  float len = direction.Length();
  if (!(len > 1e-6f) || !std::isfinite(len) || !(distance > 0)) return out;
  Vec2 dir = direction / len;
  float reach = std::min(distance, 1e6f);
  struct Cb : b2RayCastCallback {
    int mask;
    std::map<Collider2D*, RaycastHit2D> best;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      Collider2D* c = nullptr;
      if (!Eligible(f, mask, c)) return -1;
      auto it = best.find(c);
      if (it == best.end() || fraction < it->second.fraction) {
        RaycastHit2D h;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.point = FromB2(p);
        h.normal = FromB2(n);
        h.fraction = fraction;
        best[c] = h;
      }
      return 1;
    }
  } cb;
  cb.mask = mask;
  PhysicsSystem::Get().world().RayCast(&cb, ToB2(origin), ToB2(origin + dir * reach));
  for (auto& [c, h] : cb.best) {
    bool already = false;
    for (const auto& o : out) already = already || o.collider == c;
    if (already) continue;
    RaycastHit2D x = h;
    x.distance = h.fraction * reach;
    x.fraction = x.distance / reach;
    out.push_back(x);
  }
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->serial() < b.collider->serial();
  });
  return out;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int mask) {
  // The first of RaycastAll's list without making the list: the ray is cut short at each nearer
  // hit, so Box2D stops looking past it. A ray starting inside a collider takes the long way
  // (those hits and the ray's own at the origin are ordered by creation).
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return {};
  float len = direction.Length();
  if (!(len > 1e-6f) || !std::isfinite(len) || !(distance > 0) || !OverlapPointAll(origin, mask).empty()) {
    auto all = RaycastAll(origin, direction, distance, mask);
    return all.empty() ? RaycastHit2D{} : all.front();
  }
  Vec2 dir = direction / len;
  float reach = std::min(distance, 1e6f);
  struct Cb : b2RayCastCallback {
    int mask;
    RaycastHit2D best;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      Collider2D* c = nullptr;
      if (!Eligible(f, mask, c)) return -1;
      // A hit as near as the best one is reported too (the ray is cut at, not before, it):
      // the earlier-made collider wins, as in RaycastAll's order.
      if (!best.collider || fraction < best.fraction || (fraction == best.fraction && c->serial() < best.collider->serial())) {
        best.collider = c;
        best.rigidbody = c->attachedRigidbody();
        best.point = FromB2(p);
        best.normal = FromB2(n);
        best.fraction = fraction;
      }
      return fraction;
    }
  } cb;
  cb.mask = mask;
  PhysicsSystem::Get().world().RayCast(&cb, ToB2(origin), ToB2(origin + dir * reach));
  RaycastHit2D x = cb.best;
  if (!x.collider) return {};
  x.distance = x.fraction * reach;
  x.fraction = x.distance / reach;
  return x;
}

void Physics2D::RaycastMany(const Vec2* origins, size_t count, Vec2 direction, float distance, int mask,
                            RaycastHit2D* out) {
  if (count == 0) return;
  const float len = direction.Length();
  if (!(len > 1e-6f) || !std::isfinite(len) || !(distance > 0)) {
    for (size_t i = 0; i < count; ++i) out[i] = Raycast(origins[i], direction, distance, mask);
    return;
  }
  PhysicsSystem& ps = PhysicsSystem::Get();
  ps.SyncForQuery();
  // Every fixture (and child of a chain) a ray of this mask could report.
  struct Candidate {
    b2Fixture* fixture;
    Collider2D* collider;
    int child;
    b2AABB box;  // the broad phase's box about it: a ray that misses it misses the shape
  };
  std::vector<Candidate> candidates;
  for (Collider2D* c : ps.colliders()) {
    if (!LayerMask(mask).Contains(c->object().layer)) continue;
    for (b2Fixture* f : c->fixtures()) {
      Collider2D* owner = nullptr;
      if (!Eligible(f, mask, owner)) continue;
      const int children = f->GetShape()->GetChildCount();
      for (int k = 0; k < children; ++k) candidates.push_back({f, owner, k, f->GetAABB(k)});
    }
  }
  const Vec2 dir = direction / len;
  const float reach = std::min(distance, 1e6f);
  for (size_t i = 0; i < count; ++i) {
    const Vec2 origin = origins[i];
    out[i] = {};
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) continue;
    b2RayCastInput input;
    input.p1 = ToB2(origin);
    input.p2 = ToB2(origin + dir * reach);
    input.maxFraction = 1;
    b2AABB span;
    span.lowerBound = b2Min(input.p1, input.p2);
    span.upperBound = b2Max(input.p1, input.p2);
    // Each fixture's own answer, as Box2D's walk of the world would give it; the nearest wins,
    // a tie the earlier-made collider. A ray from inside a collider (or touching one at its
    // origin) takes Raycast's own way, and so does one whose nearest hit two shapes of one
    // collider give alike (at a corner they share): which of them answers is the world's order.
    bool plain = true, tied = false;
    const b2Fixture* bestFixture = nullptr;
    RaycastHit2D best;
    for (const Candidate& k : candidates) {
      if (!b2TestOverlap(span, k.box)) continue;
      if (k.fixture->TestPoint(input.p1)) {
        plain = false;
        break;
      }
      b2RayCastOutput hit;
      if (!k.fixture->RayCast(&hit, input, k.child)) continue;
      const float fraction = hit.fraction;
      if (!(fraction > 0)) {
        plain = false;
        break;
      }
      if (bestFixture && fraction == best.fraction && k.collider == best.collider) tied = true;
      if (!bestFixture || fraction < best.fraction ||
          (fraction == best.fraction && k.collider->serial() < best.collider->serial())) {
        tied = false;
        bestFixture = k.fixture;
        best.collider = k.collider;
        best.rigidbody = k.collider->attachedRigidbody();
        best.point = FromB2((1.0f - fraction) * input.p1 + fraction * input.p2);
        best.normal = FromB2(hit.normal);
        best.fraction = fraction;
      }
    }
    if (!plain || tied) {
      out[i] = Raycast(origin, direction, distance, mask);
      continue;
    }
    if (!bestFixture) continue;
    best.distance = best.fraction * reach;
    best.fraction = best.distance / reach;
    out[i] = best;
  }
}

}  // namespace engine
