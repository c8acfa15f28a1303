// The physics module's system: owns the Box2D world, keeps bodies, colliders and joints in step
// with their components, runs the step, and turns touching collider pairs into events.
// Internal to engine/physics.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

class PhysicsSystem : public System, b2ContactFilter, b2DestructionListener {
 public:
  static PhysicsSystem& Get();

  void FixedStep() override;
  void Reset() override;

  b2World& world();
  b2Body* ground();

  // Component registration.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void AddJoint(Joint2D& j);
  void RemoveJoint(Joint2D& j);
  void DestroyJointOf(Joint2D& j);

  // Puts a collider on the right host body with fresh fixtures.
  void Attach(Collider2D& c);
  void Detach(Collider2D& c);
  void Rebuild(Collider2D& c);
  // Every collider that belongs (or should belong) to the body of `o` and its children.
  void ReattachUnder(Object& o);

  void SyncTransforms();
  // What a query does first: SyncTransforms, once per run of queries (Physics2D::QueryRun).
  void SyncForQuery();
  void BeginQueryRun() { ++queryRuns_; }
  void EndQueryRun() {
    if (queryRuns_ > 0 && --queryRuns_ == 0) runSynced_ = false;
  }
  // Brings one collider (and the body it is on) to where its transforms are now: what its own
  // bounds and point tests need, without the rest of the world.
  void SyncOne(Collider2D& c);
  void Step(float dt);

  // Layer matrix: bit b of matrix_[a] set = a and b collide.
  std::array<uint32_t, 32> matrix;
  Vec2 gravity{0, -9.81f};

  const std::vector<Collider2D*>& colliders() const { return colliders_; }

  // Touching pairs after the last step.
  struct PairKey {
    uint64_t a, b;  // collider serials, a < b
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  // A flat entry: its points (seen from a) are `pointCount` entries from `pointsAt` in the
  // points of the step that collected it (points_), handed out once.
  struct PairState {
    Handle<Collider2D> a, b;
    // The same two, for use while the entry is in pairs_: a collider that goes away takes its
    // pairs along first (EndPairsOf), so these never dangle there. A copy taken out asks a and b.
    Collider2D* x = nullptr;
    Collider2D* y = nullptr;
    bool trigger = false;
    // A solid pair that touched in the step before too, with nobody listening for its stay when
    // it was collected: its points are worked out from Box2D's contacts only if a stay handler
    // comes before the stays are handed out.
    bool pointsLater = false;
    uint32_t pointsAt = 0, pointCount = 0;
  };
  // Ends every pair of a collider that goes away, telling the other side (and its own side when
  // the collider stays in the world).
  void EndPairsOf(Collider2D& c, bool ownSideToo);

  uint64_t nextSerial = 1;

 private:
  PhysicsSystem();
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
  void LoadSettings();
  void SyncBody(Rigidbody2D& rb);
  void SyncCollider(Collider2D& c);
  // SyncCollider's rarer parts: a collider whose transform changed since it was last placed
  // (false: it was rebuilt), and fixtures given its changed trigger, material or layer.
  bool Place(Collider2D& c, Rigidbody2D* rb);
  void ApplyFixtureSettings(Collider2D& c);
  void EnsureWorld();
  void PreStep(float dt);
  void PostStep(float dt);
  void BreakJoints(float dt);
  using PairList = std::vector<std::pair<PairKey, PairState>>;  // sorted by key
  static PairState* FindPair(PairList& list, const PairKey& k);
  void CollectPairs(PairList& out);
  template <class Note>
  void CollectStillTriggers(Note& note);
  void Dispatch(PairList& now);
  bool StillOverlapping(Collider2D& x, Collider2D& y);

  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<Joint2D*> joints_;
  PairList pairs_;
  PairList now_;
  // One touching fixture pair (or overlap) found in a step, before they are merged by collider
  // pair; `seq` keeps the order they were found in among those of one key.
  struct Touch {
    PairKey key;
    size_t seq;
    Collider2D* x;  // serial key.a
    Collider2D* y;  // serial key.b
    b2Contact* contact;
    bool trigger;
  };
  std::vector<Touch> touches_;
  // The touches' order as one number each (serials and place found), when they are small enough.
  std::vector<uint64_t> touchOrder_;
  // The points of the pairs collected by the last step, one buffer for all of them.
  std::vector<ContactPoint2D> points_;
  // A collider on an enabled static or kinematic body, with the box around its shapes.
  struct Still {
    Collider2D* collider;
    b2AABB box;
    bool sensor;  // some of its shapes are
  };
  std::vector<Still> still_;
  std::vector<const Still*> candidates_;  // those near every kinematic collider's box
  std::vector<const Still*> near_;        // those near one kinematic collider
  // A step's pairs as CollectPairs sorted them for Dispatch (entering and staying ones with their
  // places in the new list, exiting ones as they were), kept for their memory.
  std::vector<std::pair<PairKey, size_t>> enters_;
  std::vector<std::pair<PairKey, size_t>> stays_;
  PairList exits_;
  uint64_t pairEdits_ = 0;  // counts every change of pairs_ (a pair ended, a step's list swapped in)
  bool settingsLoaded_ = false;
  int queryRuns_ = 0;       // runs of queries alive
  bool runSynced_ = false;  // the runs' queries have placed the world
  std::vector<float> scratch_;
};

// Whether two convex polygons stand clearly apart: some side of one has every corner of the other
// beyond it by more than both skins and a thousandth. Then they do not overlap by b2TestOverlap
// either (the distance between them is at least that far); false says nothing.
bool PolygonsClearlyApart(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b, const b2Transform& xb);

// Fills a Collision2D for the receiver `self` touching `other`, adding the points of `contact`
// (may be null).
void FillCollision(Collision2D& out, Collider2D& self, Collider2D& other, b2Contact* contact);
// A collider's object (and the attached body's object when it is another one) gets the event.
void DeliverTrigger(Collider2D& receiver, Collider2D& other, int kind);  // 0 enter, 1 stay, 2 exit
void DeliverCollision(Collider2D& receiver, const Collision2D& c, int kind);

}  // namespace engine
