// 2D physics: bodies following transforms, contact and trigger events, queries, joints.
#include <gtest/gtest.h>

#include <limits>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"
#include "support/fresh_transform.h"
#include "support/world_fixture.h"

using namespace engine;

namespace physics_test {

// Writes every contact event it hears as "Kind:other".
class ContactLog : public Component {
 public:
  // One list for the logs of all objects, so that the order of events between objects can be
  // checked too, not just the order within one. It outlives the world, which is why SetUp has to
  // empty it.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> l;
    return l;
  }
  // Stays come with each physics step and would bury the enters and exits, so by default they are
  // counted in stays and not written as lines.
  bool logStays = false;
  int stays = 0;
  Vec2 lastRelativeVelocity;
  int lastContactCount = 0;
  // The listener's own name comes first: "Crate CollisionEnter:Floor" is the event the crate heard
  // about the floor. A touching pair with a log on both sides therefore gives two lines.
  void Log(const std::string& kind, const Object& other) { Lines().push_back(object().name + " " + kind + ":" + other.name); }
  void OnTriggerEnter2D(Collider2D& c) override { Log("TriggerEnter", c.object()); }
  void OnTriggerStay2D(Collider2D& c) override {
    ++stays;
    if (logStays) Log("TriggerStay", c.object());
  }
  void OnTriggerExit2D(Collider2D& c) override { Log("TriggerExit", c.object()); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    // Kept on enter only, so it stays the velocity of the latest impact, while the contact count
    // is renewed by each stay as well.
    lastRelativeVelocity = c.relativeVelocity;
    lastContactCount = c.contactCount();
    Log("CollisionEnter", *c.gameObject);
  }
  void OnCollisionStay2D(const Collision2D& c) override {
    ++stays;
    lastContactCount = c.contactCount();
    if (logStays) Log("CollisionStay", *c.gameObject);
  }
  void OnCollisionExit2D(const Collision2D& c) override { Log("CollisionExit", *c.gameObject); }
};
ZV_COMPONENT(ContactLog) {}

// Counts physics steps (a 1/60 s frame does not always hold a 0.02 s step).
class StepCounter : public Component {
 public:
  // Runs on from test to test and is never set back, so readers take differences. Two counters in
  // one world would count each step twice.
  static inline int steps = 0;
  void FixedUpdate() override { ++steps; }
};
ZV_COMPONENT(StepCounter) {}

class PhysicsTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ContactLog::Lines().clear();
    // Steps() waits for this counter to move, so without the object it would loop for ever. A test
    // that resets the world has to make it again.
    world().CreateObject("Clock")->AddComponent<StepCounter>();
  }
  // Runs frames until n more physics steps have happened.
  static void Steps(int n) {
    // The target is relative to the count so far. Frames of 1/60 s and steps of 0.02 s do not line
    // up: six frames make 0.1 s, which holds five steps, so one frame in six passes without a
    // step.
    int until = StepCounter::steps + n;
    while (StepCounter::steps < until) Frames(1);
  }
  // A box object; `type` < 0 gives a body-less (fixed) collider.
  Object* Box(const std::string& name, Vec2 at, Vec2 size, int type = -1, bool trigger = false, int layer = 0) {
    Object* o = world().CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition({at.x, at.y, 0});
    // The body is added and given its type before the collider, so the collider finds it on the
    // object and joins it from the start. With the default of -1 no body is made, and the collider
    // stands fixed in the world.
    if (type >= 0) {
      auto* rb = o->AddComponent<Rigidbody2D>();
      rb->bodyType = static_cast<RigidbodyType2D>(type);
      rb->ApplySettings();
    }
    auto* c = o->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    o->AddComponent<ContactLog>();
    return o;
  }
  static std::vector<std::string> Take() {
    // Copies the lines and empties the list, so each call returns what happened since the last
    // one. A call whose result is dropped throws away the events of the setting up.
    auto l = ContactLog::Lines();
    ContactLog::Lines().clear();
    return l;
  }
  // Box casts these numbers straight to RigidbodyType2D, so they have to keep the values of that
  // enum.
  static constexpr int kDynamic = 0, kKinematic = 1, kStatic = 2;
};

// The floor's top is at -1 + 0.5 = -0.5, so a crate of height 1 rests with its centre at 0.
// Falling one metre takes about 0.45 s, some 27 of the 60 frames, which leaves enough steps at
// rest for the count of stays. The floor's line comes first because the floor was created first.
TEST_F(PhysicsTest, BoxLandsOnFloorThenIsLiftedOff) {
  Box("Floor", {0, -1}, {20, 1});
  Object* box = Box("Crate", {0, 1}, {1, 1}, kDynamic);
  Frames(60);  // falls about a metre and settles
  EXPECT_EQ(Take(), (std::vector<std::string>{"Floor CollisionEnter:Crate", "Crate CollisionEnter:Floor"}));
  auto* log = box->GetComponent<ContactLog>();
  EXPECT_GT(log->stays, 10);
  EXPECT_EQ(log->lastContactCount, 2);  // a box flat on the floor touches at two corners
  EXPECT_NEAR(box->transform().position().y, 0.0f, 0.02f);

  box->transform().SetPosition({0, 5, 0});  // lifted by hand
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Floor CollisionExit:Crate", "Crate CollisionExit:Floor"}));
}

// A scene's mass or centre that no simulation can hold (a damaged file) gives a body that still
// falls, never a stopped program.
TEST_F(PhysicsTest, AMassOrCentreThatCannotBeSimulatedFallsBackAndTheBodyStillFalls) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float mass;
    bool autoMass;
    Vec2 centre;
    bool customCentre;
  };
  // 3.4e38 and 1e30 are finite, so a test for infinity alone would let them through. The centre at
  // 1e20 is finite too, but its square, 1e40, is beyond the 3.4e38 a float can hold, and the
  // body's inertia needs that square.
  const Case cases[] = {
      {"infinite mass", inf, false, {}, false},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), false, {}, false},
      {"the float limit", 3.4e38f, false, {}, false},
      {"a huge mass", 1e30f, false, {}, false},
      {"a centre far away", 5, false, {1e20f, 0}, true},
      {"an infinite centre", 5, false, {inf, 0}, true},
      {"negative, clamped as before", -5, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world().Reset();
    // The reset takes the clock object away with the rest, and Steps below needs one.
    world().CreateObject("Clock")->AddComponent<StepCounter>();
    Object* o = world().CreateObject("Crate");
    o->transform().SetPosition({0, 5, 0});
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->mass = c.mass;
    rb->useAutoMass = c.autoMass;
    if (c.customCentre) rb->SetCenterOfMass(c.centre);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = {1, 1};
    LogCapture quiet;
    Steps(10);
    const Vec3 p = o->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Ten steps are 0.2 s, in which a free fall covers about 0.2 m: enough to tell a falling body
    // at about 4.8 from one left standing at 5.
    EXPECT_LT(p.y, 5.0f) << "it falls";
  }
}

// A shape too large to weigh (a damaged scene's radius or size beyond what a float holds once
// squared) is left out of its body, which keeps its other shapes and still falls; the program
// goes on, also when the body is turned dynamic afterwards.
TEST_F(PhysicsTest, AShapeTooLargeToWeighIsLeftOutAndItsBodyStillFalls) {
  struct Case {
    const char* what;
    float radius;
    Vec2 boxSize;
    bool trigger;
    bool madeDynamicLater;
  };
  // The circle of radius 1e19 is the near case: its area, about 3.1e38, still fits in a float, but
  // its inertia multiplies that by the radius squared and does not. The other sizes overflow in
  // the area already, as 1e20 by 1e20 gives 1e40.
  const Case cases[] = {
      {"a trigger circle of radius 5.5e24", 5.5e24f, {}, true, false},
      {"a solid circle of radius 1e19", 1e19f, {}, false, false},
      {"a box of 1e20 by 1e20", 0, {1e20f, 1e20f}, false, false},
      {"a huge circle on a body made dynamic later", 5.5e24f, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world().Reset();
    world().CreateObject("Clock")->AddComponent<StepCounter>();
    Object* o = world().CreateObject("Rock");
    o->transform().SetPosition({0, 5, 0});
    auto* rb = o->AddComponent<Rigidbody2D>();
    // Box2D does not weigh the shapes of a static body, so here the huge circle goes unweighed
    // when it is added, and the trouble can only come with the change to dynamic further down.
    if (c.madeDynamicLater) rb->SetBodyType(RigidbodyType2D::Static);
    // The ordinary shape that has to stay on the body when the huge one is left out.
    o->AddComponent<BoxCollider2D>()->size = {1, 1};
    LogCapture log;
    if (c.radius > 0) {
      auto* circle = o->AddComponent<CircleCollider2D>();
      circle->radius = c.radius;
      circle->isTrigger = c.trigger;
    } else {
      o->AddComponent<BoxCollider2D>()->size = c.boxSize;
    }
    if (c.madeDynamicLater) rb->SetBodyType(RigidbodyType2D::Dynamic);
    Steps(10);
    EXPECT_TRUE(log.Contains("too large to simulate")) << log.Text();
    const Vec3 p = o->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_LT(p.y, 5.0f) << "it falls";
  }
}

TEST_F(PhysicsTest, ImpactVelocityIsReadAfterTheStep) {
  Box("Floor", {0, -1}, {20, 1});
  Object* ball = Box("Ball", {0, 4}, {1, 1}, kDynamic);
  ball->GetComponent<BoxCollider2D>()->material.bounciness = 0;
  // The ball falls 4 m, which takes about 0.9 s or 54 frames, and arrives at nearly 9 m/s. The
  // limit of 2 therefore tells a velocity read after the solver's stop from one read before it;
  // with no bounciness there is no rebound to blur the difference.
  Frames(90);
  auto* log = ball->GetComponent<ContactLog>();
  // After the step that made the contact the solver has already stopped the fall.
  EXPECT_LT(std::fabs(log->lastRelativeVelocity.y), 2.0f);
}

TEST_F(PhysicsTest, ParkedKinematicBodyStaysInsideTriggerForTenSeconds) {
  Object* spot = Box("Spot", {0, 0}, {4, 4}, -1, true);
  Object* animal = Box("Animal", {0, 0}, {1, 1}, kKinematic);
  animal->GetComponent<Rigidbody2D>()->Sleep();
  // 600 frames are 10 s, or 500 steps: the first gives the enter and the other 499 a stay each.
  // The body sleeps through them, so stays must not depend on its being awake.
  Frames(600);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Spot TriggerEnter:Animal", "Animal TriggerEnter:Spot"}));
  EXPECT_GE(spot->GetComponent<ContactLog>()->stays, 499);  // one per step
  EXPECT_TRUE(animal->GetComponent<Rigidbody2D>()->IsSleeping());
  // Carried out: it leaves.
  animal->transform().SetPosition({10, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Spot TriggerExit:Animal", "Animal TriggerExit:Spot"}));
}

TEST_F(PhysicsTest, BodyTypeSwitchInsideTriggerReportsNothing) {
  Physics2D::SetGravity({0, 0});
  Box("Spot", {0, 0}, {4, 4}, -1, true);
  Object* animal = Box("Animal", {0, 0}, {1, 1}, kDynamic);
  auto* rb = animal->GetComponent<Rigidbody2D>();
  Frames(3);
  Take();
  for (int round = 0; round < 3; ++round) {
    // Box2D drops a body's contacts when its type changes and finds them again later. The animal
    // has not moved out of the spot, so neither the loss nor the return may reach the listeners as
    // an exit or an enter.
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({0, 0});
    rb->Sleep();
    Frames(5);
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    Frames(5);
  }
  EXPECT_EQ(Take(), std::vector<std::string>{});
}

TEST_F(PhysicsTest, BodyTypeSwitchesAmongOtherTouchingPairsReportNothing) {
  Physics2D::SetGravity({0, 0});
  // Spots and animals made in turns, each animal inside two or three overlapping spots: the pairs
  // of a switching animal lie between pairs that go on untouched.
  std::vector<Rigidbody2D*> animals;
  // Spots are 6 wide and 3 apart, so the edge of each spot runs through the centre of its
  // neighbour's animal. The two outer animals are in 2 spots and the three inner ones in 3, which
  // makes 2 + 3 + 3 + 3 + 2 = 13 pairs. The animals are 1 wide and do not touch each other.
  for (int i = 0; i < 5; ++i) {
    const float x = 3.0f * static_cast<float>(i);
    Box("Spot" + std::to_string(i), {x, 0}, {6, 4}, -1, true);
    animals.push_back(Box("Animal" + std::to_string(i), {x, 0}, {1, 1}, kDynamic)->GetComponent<Rigidbody2D>());
  }
  Frames(3);
  EXPECT_EQ(Take().size(), 26u);  // every animal entered its spots (13 pairs, heard on both sides)
  for (int step = 0; step < 20; ++step) {
    for (int k = 0; k < 1 + step % 2; ++k) {
      // Even steps switch one animal and odd steps two. Step 0 takes animal 1, step 1 takes
      // animals 4 and 1, step 2 takes animal 2. The offset of 2 keeps the two of one step
      // different, and the factor 3 brings each of the five round in turn.
      Rigidbody2D* rb = animals[static_cast<size_t>((step * 3 + k * 2 + 1) % 5)];
      rb->SetBodyType(rb->bodyType == RigidbodyType2D::Dynamic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
      rb->SetVelocity({0, 0});
    }
    Steps(1);
  }
  EXPECT_EQ(Take(), std::vector<std::string>{});
}

TEST_F(PhysicsTest, SolidBecomingTriggerExitsAsOneKindAndEntersAsTheOther) {
  Physics2D::SetGravity({0, 0});
  Object* a = Box("A", {0, 0}, {2, 2}, kDynamic);
  Box("B", {0, 1.5f}, {2, 2}, kDynamic);
  Steps(1);
  Take();
  // The two boxes go on overlapping, and only the kind of their contact changes, so the step owes
  // both an end of the collision and a beginning of the trigger. Enters of a step are told before
  // its exits, hence the trigger's lines come first.
  a->GetComponent<BoxCollider2D>()->isTrigger = true;
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"A TriggerEnter:B", "B TriggerEnter:A", "A CollisionExit:B", "B CollisionExit:A"}));
}

TEST_F(PhysicsTest, DisablingOrDestroyingAColliderExits) {
  Box("Spot", {0, 0}, {4, 4}, -1, true);
  Object* a = Box("A", {0, 0}, {1, 1}, kKinematic);
  Object* b = Box("B", {1, 0}, {1, 1}, kKinematic);
  Steps(1);
  Take();
  a->GetComponent<BoxCollider2D>()->SetEnabled(false);
  // Taken without a step in between: disabling a collider reports its exits at once, where the
  // destroyed object below is reported after a step.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Spot TriggerExit:A", "A TriggerExit:Spot"}));
  world().Destroy(b);
  Steps(1);
  // Only the side that is left hears this exit. The log on the destroyed object writes no line
  // about it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Spot TriggerExit:B"}));
  a->GetComponent<BoxCollider2D>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Spot TriggerEnter:A", "A TriggerEnter:Spot"}));
}

TEST_F(PhysicsTest, EventsGoEntersThenStaysThenExitsByCreationOrder) {
  Physics2D::SetGravity({0, 0});
  Object* spot = Box("Spot", {0, 0}, {4, 4}, -1, true);
  spot->GetComponent<ContactLog>()->logStays = true;
  Object* leaving = Box("Leaving", {0, 0}, {1, 1}, kKinematic);
  Box("Staying", {1, 0}, {1, 1}, kKinematic);
  Object* coming = Box("Coming", {10, 0}, {1, 1}, kKinematic);
  Steps(1);
  Take();
  // One object leaves and another arrives before the same step, so that a single step holds an
  // enter, a stay and an exit. Coming was created last and is still told first, and Leaving was
  // created first and is told last: the kind of event goes before the order of creation.
  leaving->transform().SetPosition({-10, 0, 0});
  coming->transform().SetPosition({-1, 0, 0});
  Steps(1);
  auto lines = Take();
  std::vector<std::string> spotLines;
  for (auto& l : lines)
    if (l.rfind("Spot ", 0) == 0) spotLines.push_back(l);
  EXPECT_EQ(spotLines, (std::vector<std::string>{"Spot TriggerEnter:Coming", "Spot TriggerStay:Staying", "Spot TriggerExit:Leaving"}));
}

TEST_F(PhysicsTest, QueriesByPointAndRay) {
  Box("Back", {0, 0}, {4, 4}, -1, false, 0);
  Box("Sensor", {0, 0}, {2, 2}, -1, true, 8);
  Box("Right", {5, 0}, {2, 2}, kKinematic, false, 8);
  Object* ball = world().CreateObject("Ball");
  ball->layer = 8;
  ball->transform().SetPosition({0, 0.5f, 0});
  ball->AddComponent<CircleCollider2D>()->radius = 0.25f;
  auto names = [](const std::vector<Collider2D*>& cs) {
    std::string s;
    for (auto* c : cs) s += (s.empty() ? "" : ",") + c->object().name;
    return s;
  };
  auto rayNames = [](const std::vector<RaycastHit2D>& hs) {
    std::string s;
    for (auto& h : hs) s += (s.empty() ? "" : ",") + h.collider->object().name;
    return s;
  };
  struct Case {
    Vec2 point;
    int mask;
    const char* expect;
  };
  const int draggable = 1 << 8;
  // The point (0, 0) is below the ball, which reaches from y = 0.25 to 0.75, while (0, 0.5) is its
  // centre. The mask 1 << 8 drops Back, the one collider on layer 0, so (1.5, 1.5), which lies in
  // Back alone, gives nothing. Colliders at the same point are listed in the order of their
  // creation, triggers included.
  Case cases[] = {
      {{0, 0}, LayerMask::kAllLayers, "Back,Sensor"},
      {{0, 0.5f}, LayerMask::kAllLayers, "Back,Sensor,Ball"},
      {{0, 0.5f}, draggable, "Sensor,Ball"},
      {{1.5f, 1.5f}, draggable, ""},
      {{5, 0}, draggable, "Right"},
      {{50, 50}, LayerMask::kAllLayers, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(names(Physics2D::OverlapPointAll(c.point, c.mask)), c.expect);
    // A ray without direction is the same point query.
    EXPECT_EQ(rayNames(Physics2D::RaycastAll(c.point, {0, 0}, Physics2D::kInfinity, c.mask)), c.expect);
    Collider2D* first = Physics2D::OverlapPoint(c.point, c.mask);
    RaycastHit2D hit = Physics2D::Raycast(c.point, {0, 0}, Physics2D::kInfinity, c.mask);
    // The single query has to give the first name of the list: "Back,Sensor" is cut at the comma
    // to "Back". Without a comma find returns npos and substr keeps the whole text, so one name,
    // or none, works too.
    EXPECT_EQ(first ? first->object().name : "", std::string(c.expect).substr(0, std::string(c.expect).find(',')));
    EXPECT_EQ(hit.collider, first);
  }
  // A real ray: what contains the origin first, then by distance.
  auto hits = Physics2D::RaycastAll({-1.5f, 0}, {1, 0}, 100, draggable);
  // The origin at x = -1.5 is inside Back, which the mask leaves out, so the list begins with the
  // sensor. Its face is at -1 and that of Right at 4, which gives the distances 0.5 and 5.5. With
  // a reach of 3 the ray ends at x = 1.5, and only the sensor is left.
  EXPECT_EQ(rayNames(hits), "Sensor,Right");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 0.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[1].normal.x, -1, 1e-4f);
  EXPECT_EQ(rayNames(Physics2D::RaycastAll({-1.5f, 0}, {1, 0}, 3, draggable)), "Sensor");
  EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {-1, 0}, 100));
}

// The nearest hit is worked out without the whole list: it must be the list's first, ties of
// distance (two boxes with one face in line, a ray along an edge) and masks included.
TEST_F(PhysicsTest, TheNearestHitIsTheFirstOfAllHits) {
  // The wall covers x from 5.5 to 6.5 and y from -3 to 3. The twin has the same x range and y from
  // 0 to 2, so a ray from the left between those heights meets both at the same distance.
  Box("Wall", {6, 0}, {1, 6}, -1, false, 0);
  Box("Twin", {6, 1}, {1, 2}, kKinematic, false, 8);  // its left face in line with the wall's
  Box("Sensor", {2, 2}, {2, 2}, -1, true, 8);
  Box("Floor", {0, -4}, {20, 1}, kStatic, false, 0);
  Box("Crate", {-3, 0}, {1.5f, 1.5f}, kDynamic, false, 8);
  Object* ball = world().CreateObject("Ball");
  ball->layer = 8;
  ball->transform().SetPosition({0, 3, 0});
  ball->AddComponent<CircleCollider2D>()->radius = 0.75f;
  Steps(1);
  // No collider here is on layer 3, so the last mask makes sure of casts that find nothing.
  // Several directions are not of unit length, which both kinds of query have to treat alike.
  const int masks[] = {LayerMask::kAllLayers, 1 << 8, 1 << 0, 1 << 3};
  const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-2, -1}, {3, 0.5f}};
  const float reaches[] = {2.0f, 7.5f, Physics2D::kInfinity};
  int hits = 0, checked = 0;
  // 13 values of x and 11 of y, each with 9 directions, 3 reaches and 4 masks, make 15,444 casts.
  // Some origins lie inside colliders and some on their edges, where the two searches could most
  // easily disagree.
  for (float x = -8; x <= 8; x += 1.25f)
    for (float y = -5; y <= 5; y += 1.0f)
      for (Vec2 d : dirs)
        for (float r : reaches)
          for (int m : masks) {
            const auto all = Physics2D::RaycastAll({x, y}, d, r, m);
            const RaycastHit2D one = Physics2D::Raycast({x, y}, d, r, m);
            ++checked;
            if (all.empty()) {
              EXPECT_FALSE(one) << x << "," << y << " dir " << d.x << "," << d.y << " reach " << r << " mask " << m;
              continue;
            }
            ++hits;
            const RaycastHit2D& first = all.front();
            // The collider is asserted, so that one wrong choice ends the test instead of filling
            // the log from thousands of casts. The numbers are compared exactly, without a
            // tolerance: both queries have to come to the very same hit.
            ASSERT_EQ(one.collider, first.collider)
                << x << "," << y << " dir " << d.x << "," << d.y << " reach " << r << " mask " << m << ": "
                << (one.collider ? one.collider->object().name : "nothing") << " for " << first.collider->object().name;
            EXPECT_EQ(one.rigidbody, first.rigidbody);
            EXPECT_EQ(one.distance, first.distance);
            EXPECT_EQ(one.fraction, first.fraction);
            EXPECT_EQ(one.point.x, first.point.x);
            EXPECT_EQ(one.point.y, first.point.y);
            EXPECT_EQ(one.normal.x, first.normal.x);
            EXPECT_EQ(one.normal.y, first.normal.y);
          }
  // Rays of one direction, reach and mask cast together answer as each cast alone, the rays
  // that start inside a collider or miss everything among them; lines of segments and concave
  // outlines (made of several shapes) too.
  Object* ridge = world().CreateObject("Ridge");
  ridge->layer = 8;
  ridge->AddComponent<EdgeCollider2D>()->points = {{-7, -2}, {-4, -1}, {-2, -3}, {1, -2.5f}};
  Object* hook = world().CreateObject("Hook");
  hook->transform().SetPosition({3, -2, 0});
  hook->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {2, 0}, {2, 2}, {1.5f, 2}, {1.5f, 0.5f}, {0, 0.5f}};
  Steps(1);
  std::vector<Vec2> origins;
  for (float x = -8; x <= 8; x += 1.25f)
    for (float y = -5; y <= 5; y += 1.0f) origins.push_back({x, y});
  origins.push_back({0, 3.75f});  // on the ball's top
  // RaycastMany fills one answer for each origin, in the same order, so the caller has to provide
  // room for as many. The buffer is used again for the next cast, so a ray that misses must
  // overwrite the hit left there before.
  std::vector<RaycastHit2D> many(origins.size());
  for (Vec2 d : dirs)
    for (float r : reaches)
      for (int m : masks) {
        Physics2D::RaycastMany(origins.data(), origins.size(), d, r, m, many.data());
        for (size_t i = 0; i < origins.size(); ++i) {
          const RaycastHit2D one = Physics2D::Raycast(origins[i], d, r, m);
          SCOPED_TRACE(std::to_string(origins[i].x) + "," + std::to_string(origins[i].y) + " dir " + std::to_string(d.x) +
                       "," + std::to_string(d.y) + " reach " + std::to_string(r) + " mask " + std::to_string(m));
          ASSERT_EQ(many[i].collider, one.collider);
          EXPECT_EQ(many[i].rigidbody, one.rigidbody);
          EXPECT_EQ(many[i].distance, one.distance);
          EXPECT_EQ(many[i].fraction, one.fraction);
          EXPECT_EQ(many[i].point.x, one.point.x);
          EXPECT_EQ(many[i].point.y, one.point.y);
          EXPECT_EQ(many[i].normal.x, one.normal.x);
          EXPECT_EQ(many[i].normal.y, one.normal.y);
        }
      }
  // The table reaches both answers often enough to mean something.
  EXPECT_GT(hits, checked / 4);
  EXPECT_LT(hits, checked);
  // The twin's face and the wall's are in line: from the left the kinematic twin (made later)
  // loses the tie to the wall.
  EXPECT_EQ(Physics2D::Raycast({0, 0.5f}, {1, 0}, 100).collider->object().name, "Wall");
}

TEST_F(PhysicsTest, QueriesOfOneRunSeeTheWorldAsItsFirstQueryPlacedIt) {
  Object* crate = Box("Crate", {0, 0}, {1, 1});  // fixed: it follows its transform
  Object* cart = Box("Cart", {0, -5}, {1, 1}, kKinematic);
  Collider2D* c = crate->GetComponent<BoxCollider2D>();
  Collider2D* k = cart->GetComponent<BoxCollider2D>();
  Steps(1);
  auto at = [](Vec2 p) { return Physics2D::OverlapPoint(p, LayerMask::kAllLayers); };
  auto down = [](float x) { return Physics2D::Raycast({x, 10}, {0, -1}, 100, LayerMask::kAllLayers).collider; };
  // Moved by hand before the run: its first query places them.
  crate->transform().SetPosition({5, 0, 0});
  cart->transform().SetPosition({-5, -5, 0});
  {
    // While a run is open, moved transforms are taken over once, by its first query, which spares
    // the later ones that work. The price is that moves made inside the run are not seen by its
    // queries, so code that has to find something it has just moved must ask outside a run or
    // after a step.
    Physics2D::QueryRun run;
    EXPECT_EQ(down(5), c);
    EXPECT_EQ(at({0, 0}), nullptr);
    EXPECT_EQ(at({-5, -5}), k);
    // Moved again inside the run: its queries keep the placing it began with, nested ones too.
    crate->transform().SetPosition({9, 0, 0});
    {
      Physics2D::QueryRun inner;
      EXPECT_EQ(at({5, 0}), c);
    }
    // The inner run has ended by now, and its end must not end the outer one: the crate is still
    // found at 5, though its transform says 9.
    EXPECT_EQ(down(5), c);
    EXPECT_EQ(at({9, 0}), nullptr);
    // A step places everything again.
    Physics2D::Simulate(Time::fixedDeltaTime);
    EXPECT_EQ(at({9, 0}), c);
    crate->transform().SetPosition({12, 0, 0});
    // The step renewed the placing but did not close the run, so the new placing at 9 holds in its
    // turn against the move to 12.
    EXPECT_EQ(at({9, 0}), c);
  }
  // Out of the run every query places them again.
  EXPECT_EQ(at({12, 0}), c);
  crate->transform().SetPosition({14, 0, 0});
  EXPECT_EQ(down(14), c);
  cart->transform().SetPosition({-7, -5, 0});
  EXPECT_EQ(at({-7, -5}), k);
}

TEST_F(PhysicsTest, TransformMovedByHandMovesTheBodyAndItsColliders) {
  Object* crate = Box("Crate", {0, 0}, {1, 1}, kKinematic);
  Object* holder = world().CreateObject("Holder");
  Object* shelf = Box("Shelf", {0, 0}, {1, 1});
  shelf->transform().SetParent(&holder->transform());
  crate->transform().SetPosition({3, 2, 0});
  // Found with no step in between: a query outside a run brings moved transforms into the physics
  // first. The body's own position is read only after a step.
  EXPECT_EQ(Physics2D::OverlapPoint({3, 2})->object().name, "Crate");
  Steps(1);
  auto* rb = crate->GetComponent<Rigidbody2D>();
  EXPECT_NEAR(rb->position().x, 3, 1e-5f);
  EXPECT_NEAR(rb->position().y, 2, 1e-5f);
  crate->transform().SetEulerAngles({0, 0, 90});
  Steps(1);
  EXPECT_NEAR(rb->rotation(), 90, 1e-3f);
  // A fixed collider moves with its moved parent.
  holder->transform().SetPosition({-6, 0, 0});
  Steps(1);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  ASSERT_NE(Physics2D::OverlapPoint({-6, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({-6, 0})->object().name, "Shelf");
}

TEST_F(PhysicsTest, FixedCollidersAndBodiesTurnedByHandTurnWithTheirTransforms) {
  // A bar from x = 0 to 4 on a holder, and a kinematic plank, both turned by hand.
  Object* holder = world().CreateObject("Holder");
  Object* bar = Box("Bar", {2, 0}, {4, 0.2f});
  bar->transform().SetParent(&holder->transform());
  Object* plank = Box("Plank", {20, 0}, {4, 0.2f}, kKinematic);
  Steps(1);
  const float turns[] = {90, 30, -135, 180, 0};
  for (float degrees : turns) {
    SCOPED_TRACE(degrees);
    holder->transform().SetEulerAngles({0, 0, degrees});
    plank->transform().SetEulerAngles({0, 0, degrees});
    Steps(1);
    const float r = degrees * 3.14159265f / 180.0f;
    // The first point lies 3.5 along the turned bar, half a unit short of its end, and the second
    // as far out at a right angle to it. For 90 degrees they are (0, 3.5) and (-3.5, 0). Finding
    // the first and not the second shows that the shape has turned and that nothing was left
    // behind.
    const Vec2 tip{3.5f * std::cos(r), 3.5f * std::sin(r)}, side{-3.5f * std::sin(r), 3.5f * std::cos(r)};
    auto name = [](Vec2 p) {
      Collider2D* c = Physics2D::OverlapPoint(p, LayerMask::kAllLayers);
      return c ? c->object().name : std::string();
    };
    EXPECT_EQ(name(tip), "Bar");
    EXPECT_EQ(name(side), "");
    // The plank turns about its own middle and reaches only 2 each way, so the same directions are
    // shortened from 3.5 to 1.5.
    EXPECT_EQ(name(Vec2{20, 0} + tip * (1.5f / 3.5f)), "Plank");
    EXPECT_EQ(name(Vec2{20, 0} + side * (1.5f / 3.5f)), "");
    // Compares the angles without whole turns, so that a body at -180 degrees counts as equal to a
    // transform at 180.
    EXPECT_NEAR(std::remainder(plank->GetComponent<Rigidbody2D>()->rotation() - degrees, 360.0f), 0, 1e-3f);
  }
}

TEST_F(PhysicsTest, BodyPoseIsWrittenBackAfterEachStep) {
  Object* o = Box("Falling", {0, 10}, {1, 1}, kDynamic);
  o->transform().SetPosition({0, 10, 4});
  Frames(30);
  // Thirty frames are half a second, in which a free fall covers about 1.2 m, so the object should
  // be near 8.8.
  EXPECT_LT(o->transform().position().y, 9);
  EXPECT_EQ(o->transform().position().z, 4);  // depth is the transform's own
  auto* rb = o->GetComponent<Rigidbody2D>();
  EXPECT_NEAR(o->transform().position().y, rb->position().y, 1e-5f);
}

TEST_F(PhysicsTest, ScaleReshapesAndMirrorsColliders) {
  Object* o = world().CreateObject("Wedge");
  auto* poly = o->AddComponent<PolygonCollider2D>();
  poly->points = {{0, 0}, {2, 0}, {0, 1}};
  EXPECT_TRUE(poly->OverlapPoint({0.5f, 0.2f}));
  EXPECT_FALSE(poly->OverlapPoint({-0.5f, 0.2f}));
  // A mirror turns the order of the corners round, and Box2D needs them counter-clockwise, so the
  // shape cannot just have its points scaled. The check follows without a step: OverlapPoint has
  // to take the new scale into account itself.
  o->transform().SetLocalScale({-1, 1, 1});  // facing the other way
  EXPECT_TRUE(poly->OverlapPoint({-0.5f, 0.2f}));
  EXPECT_FALSE(poly->OverlapPoint({0.5f, 0.2f}));
  o->transform().SetLocalScale({-2, 2, 1});
  // Scaled by (-2, 2), the wedge's corners are (0, 0), (-4, 0) and (0, 2). At x = -3 it is 0.5
  // high, so a point at 0.3 is inside.
  EXPECT_TRUE(poly->OverlapPoint({-3, 0.3f}));
  // A concave outline (an L) is split, and its notch stays empty.
  Object* l = world().CreateObject("L");
  l->transform().SetPosition({10, 0, 0});
  auto* lp = l->AddComponent<PolygonCollider2D>();
  // Box2D polygons are convex, so the L has to be built from several. The point (12, 2) is (2, 2)
  // in the outline's own terms, in the notch that a single convex hull would have filled.
  lp->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  EXPECT_TRUE(lp->OverlapPoint({12.5f, 0.5f}));
  EXPECT_TRUE(lp->OverlapPoint({10.5f, 2.5f}));
  EXPECT_FALSE(lp->OverlapPoint({12, 2}));
  // Outlines that cannot be built give no shape and a warning, never a crash.
  struct Bad {
    std::vector<Vec2> points;
  };
  LogCapture log;
  // The outlines are no points, two points, three on one line, one point four times, a line that
  // crosses itself, and 300 equal points. The point asked for below was inside the L, so a shape
  // kept from the outline before would be found there.
  Bad bad[] = {{{}}, {{{0, 0}, {1, 1}}}, {{{0, 0}, {1, 0}, {2, 0}}}, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
               {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, {std::vector<Vec2>(300, Vec2{1, 2})}};
  for (auto& b : bad) {
    lp->points = b.points;
    Steps(1);
    EXPECT_FALSE(lp->OverlapPoint({10.5f, 0.5f}));
  }
  EXPECT_TRUE(log.Contains("300 points"));
}

TEST_F(PhysicsTest, ScaleTweenOnARestingBodyMakesNoFalseEvents) {
  Box("Floor", {0, -1}, {20, 1});
  Object* box = Box("Crate", {0, 0.1f}, {1, 1}, kDynamic);
  // An animal-like outline (concave: split into pieces), flat at the bottom.
  Object* animal = world().CreateObject("Animal");
  animal->transform().SetPosition({4, 0.1f, 0});
  animal->AddComponent<Rigidbody2D>();
  animal->AddComponent<PolygonCollider2D>()->points = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0.6f, 0.5f}, {0.5f, 0},
                                                       {-0.2f, 0}, {-0.4f, 0.7f}, {-1, 0.5f}};
  animal->AddComponent<ContactLog>();
  Frames(90);
  EXPECT_EQ(ContactLog::Lines().size(), 4u);  // each landed once
  Take();
  // Each new scale means new shapes, so the Box2D contacts under a resting object are lost and
  // made again. No listener may hear of it, because the object has not left the floor.
  for (int i = 0; i < 30; ++i) {
    float s = 1.0f - 0.01f * float(i);  // narrower and mirrored, the bottom stays on the floor
    box->transform().SetLocalScale({i % 10 < 5 ? s : -s, 1, 1});
    animal->transform().SetLocalScale({i % 10 < 5 ? s : -s, 1, 1});
    Steps(1);
  }
  EXPECT_EQ(Take(), std::vector<std::string>{});
  // The last round has i = 29, which gives a width of 1 - 0.29 = 0.71, mirrored. The point is
  // worked out from that, so it checks that the shape kept up with the final scale and was not
  // merely left alone to keep the log empty.
  EXPECT_TRUE(animal->GetComponent<PolygonCollider2D>()->OverlapPoint({4.0f - 0.6f * 0.71f, 0.1f - 0.3f}));
}

// The shapes the physics holds for a collider, value by value.
std::vector<float> ShapesOf(const Collider2D& c) {
  // Lists the radius and then the corners of each fixture, in the collider's own order and in the
  // body's coordinates. An equal list means the same shapes to the last bit, while a further
  // corner or piece makes the list longer and so unequal. The tests below use it to tell kept
  // shapes from remade ones.
  std::vector<float> out;
  for (b2Fixture* f : c.fixtures()) {
    const b2Shape* s = f->GetShape();
    out.push_back(s->m_radius);
    if (s->GetType() == b2Shape::e_polygon) {
      const auto* p = static_cast<const b2PolygonShape*>(s);
      for (int i = 0; i < p->m_count; ++i) out.insert(out.end(), {p->m_vertices[i].x, p->m_vertices[i].y});
    } else if (s->GetType() == b2Shape::e_circle) {
      const auto* p = static_cast<const b2CircleShape*>(s);
      out.insert(out.end(), {p->m_p.x, p->m_p.y});
    } else if (s->GetType() == b2Shape::e_edge) {
      const auto* p = static_cast<const b2EdgeShape*>(s);
      out.insert(out.end(), {p->m_vertex1.x, p->m_vertex1.y, p->m_vertex2.x, p->m_vertex2.y});
    }
  }
  return out;
}

TEST_F(PhysicsTest, ShapesAreMadeAgainWhenAGeometricSettingMovesByMoreThanAMillionth) {
  // Each collider sits on a child of a fixed body, so that its place on the body counts too.
  struct Case {
    const char* what;
    std::function<Collider2D*(Object&)> make;
    std::function<void(Collider2D&, float)> nudge;  // moves one setting by the amount
  };
  auto box = [](Object& o) { return static_cast<Collider2D*>(o.AddComponent<BoxCollider2D>()); };
  auto circle = [](Object& o) { return static_cast<Collider2D*>(o.AddComponent<CircleCollider2D>()); };
  auto polygon = [](Object& o) {
    auto* p = o.AddComponent<PolygonCollider2D>();
    p->points = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0.6f, 0.5f}, {0.5f, 0}, {-0.2f, 0}, {-0.4f, 0.7f}, {-1, 0.5f}};
    return static_cast<Collider2D*>(p);
  };
  auto edge = [](Object& o) {
    auto* e = o.AddComponent<EdgeCollider2D>();
    e->points = {{-1, 0}, {0, 0.25f}, {1, 0}};
    return static_cast<Collider2D*>(e);
  };
  // The last three set a value outright where the others add to it. The turn is given in degrees,
  // and the factor 60 brings it near the size of the other nudges in radians: 2e-5 becomes 0.0012
  // degrees, about 2.1e-5 radians.
  const std::vector<Case> cases = {
      {"box offset", box, [](Collider2D& c, float d) { c.offset.x += d; }},
      {"box size", box, [](Collider2D& c, float d) { static_cast<BoxCollider2D&>(c).size.y += d; }},
      {"box rounding", box, [](Collider2D& c, float d) { static_cast<BoxCollider2D&>(c).edgeRadius += d; }},
      {"circle radius", circle, [](Collider2D& c, float d) { static_cast<CircleCollider2D&>(c).radius += d; }},
      {"circle offset", circle, [](Collider2D& c, float d) { c.offset.y += d; }},
      {"polygon point", polygon, [](Collider2D& c, float d) { static_cast<PolygonCollider2D&>(c).points[4].x += d; }},
      {"polygon last point", polygon, [](Collider2D& c, float d) { static_cast<PolygonCollider2D&>(c).points.back().y += d; }},
      {"polygon offset", polygon, [](Collider2D& c, float d) { c.offset.y += d; }},
      {"edge point", edge, [](Collider2D& c, float d) { static_cast<EdgeCollider2D&>(c).points[1].y += d; }},
      {"scale", box, [](Collider2D& c, float d) { c.transform().SetLocalScale({1, 1 + d, 1}); }},
      {"place on the body", circle, [](Collider2D& c, float d) { c.transform().SetLocalPosition({0.5f + d, 0.25f, 0}); }},
      {"turn on the body", box, [](Collider2D& c, float d) { c.transform().SetLocalEulerAngles({0, 0, 30 + d * 60}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Object* body = world().CreateObject("Body");
    body->transform().SetPosition({3, 2, 0});
    body->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    Object* part = world().CreateObject("Part", &body->transform());
    part->transform().SetLocalPosition({0.5f, 0.25f, 0});
    part->transform().SetLocalEulerAngles({0, 0, 30});
    Collider2D* c = k.make(*part);
    // Gives the boxes a rounding that is not zero, so that the radius is part of what is compared.
    // The cast gives null for the other kinds of collider, which are left as they are.
    if (auto* b = dynamic_cast<BoxCollider2D*>(c)) b->edgeRadius = 0.05f;
    Steps(1);
    const std::vector<float> first = ShapesOf(*c);
    ASSERT_FALSE(first.empty());
    // Less than a millionth, a few times over: kept (the nudges do not add up to a difference).
    for (int i = 0; i < 3; ++i) {
      // The amounts are +3e-7, -3e-7 and +3e-7. Floats near 1 are about 1.2e-7 apart, so the
      // setting does change, and shapes made again from it could differ from the first list.
      k.nudge(*c, 3e-7f * (i % 2 ? -1.0f : 1.0f));
      Steps(1);
      EXPECT_EQ(ShapesOf(*c), first);
    }
    k.nudge(*c, 2e-5f);
    Steps(1);
    const std::vector<float> moved = ShapesOf(*c);
    EXPECT_NE(moved, first);
    // Made from the settings as they are now: a collider made with them has the same shapes.
    Object* twin = world().CreateObject("Twin", &body->transform());
    // make() gives a collider with the starting settings, so whatever a nudge may have changed has
    // to be copied over. The turn is copied as a quaternion, not by way of angles, because the
    // shapes are compared exactly and a conversion could change the last digits.
    twin->transform().SetLocalPosition(part->transform().localPosition());
    twin->transform().SetLocalRotation(part->transform().localRotation());
    twin->transform().SetLocalScale(part->transform().localScale());
    Collider2D* t = k.make(*twin);
    t->offset = c->offset;
    if (auto* b = dynamic_cast<BoxCollider2D*>(t)) {
      b->size = static_cast<BoxCollider2D*>(c)->size;
      b->edgeRadius = static_cast<BoxCollider2D*>(c)->edgeRadius;
    }
    if (auto* r = dynamic_cast<CircleCollider2D*>(t)) r->radius = static_cast<CircleCollider2D*>(c)->radius;
    if (auto* p = dynamic_cast<PolygonCollider2D*>(t)) p->points = static_cast<PolygonCollider2D*>(c)->points;
    if (auto* e = dynamic_cast<EdgeCollider2D*>(t)) e->points = static_cast<EdgeCollider2D*>(c)->points;
    Steps(1);
    EXPECT_EQ(ShapesOf(*t), moved);
    world().Destroy(body);
    Frames(1);
  }
  // A point more or fewer is another outline, whatever the values.
  Object* o = world().CreateObject("Fence");
  auto* e = o->AddComponent<EdgeCollider2D>();
  e->points = {{0, 0}, {1, 0}, {2, 0}};
  Steps(1);
  // Three points make two pieces. With (2, 0) repeated and (3, 0) added there are five points but
  // three pieces, as the repeated point spans no length; cut back to two points, one piece is
  // left.
  const size_t pieces = e->fixtures().size();
  e->points.push_back({2, 0});  // the same point again: no new piece, but a longer outline
  e->points.push_back({3, 0});
  Steps(1);
  EXPECT_EQ(e->fixtures().size(), pieces + 1);
  e->points.resize(2);
  Steps(1);
  EXPECT_EQ(e->fixtures().size(), 1u);
}

TEST_F(PhysicsTest, ExplicitMassAndCentreSurviveColliderAndTypeChanges) {
  Object* o = Box("Heavy", {0, 0}, {1, 1}, kDynamic);
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetMass(7);
  rb->SetCenterOfMass({0, -0.3f});
  // Box2D works out mass and centre from the shapes again whenever a fixture is added, the type
  // changes or the rotation is frozen, and a kinematic body has no mass at all. The values set by
  // hand therefore have to be put back after each of these changes, not just once.
  o->AddComponent<CircleCollider2D>()->radius = 2;
  EXPECT_NEAR(rb->body()->GetMass(), 7, 1e-4f);
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  rb->SetFreezeRotation(true);
  EXPECT_NEAR(rb->body()->GetMass(), 7, 1e-4f);
  EXPECT_NEAR(rb->centerOfMass().y, -0.3f, 1e-5f);
  EXPECT_NEAR(rb->body()->GetLocalCenter().y, -0.3f, 1e-5f);
  // Mirrored and shrunk, the balance point goes with the shape.
  rb->SetCenterOfMass({0.2f, -0.3f});
  // The centre on the Box2D body becomes 0.2 * -0.5 = -0.1 and -0.3 * 0.5 = -0.15. The component
  // goes on answering with the 0.2 it was given, in unscaled terms, so scaling back would not lose
  // the setting. The mass does not shrink with the shape.
  o->transform().SetLocalScale({-0.5f, 0.5f, 1});
  Steps(1);
  EXPECT_NEAR(rb->body()->GetLocalCenter().x, -0.1f, 1e-5f);
  EXPECT_NEAR(rb->body()->GetLocalCenter().y, -0.15f, 1e-5f);
  EXPECT_NEAR(rb->centerOfMass().x, 0.2f, 1e-5f);
  EXPECT_NEAR(rb->body()->GetMass(), 7, 1e-4f);
}

TEST_F(PhysicsTest, GetContactsStopsAtTheCallersLimit) {
  Box("Floor", {0, -1}, {20, 1});
  Object* box = Box("Crate", {0, 0.05f}, {1, 1}, kDynamic);
  Frames(60);
  ContactPoint2D buf[3];
  buf[1].separation = 123;  // sentinel
  // The crate has two contact points, but the caller allows one. The marked second entry must stay
  // as it is, since a caller may pass a buffer with no more room than the limit says.
  EXPECT_EQ(box->GetComponent<Rigidbody2D>()->GetContacts(buf, 1), 1);
  EXPECT_EQ(buf[1].separation, 123);
  EXPECT_EQ(buf[0].otherCollider->object().name, "Floor");
  EXPECT_NEAR(buf[0].normal.y, 1, 1e-3f);  // from the floor towards the crate
  EXPECT_EQ(box->GetComponent<Rigidbody2D>()->GetContacts(buf, 3), 2);
  EXPECT_EQ(box->GetComponent<Rigidbody2D>()->GetContacts(buf, 0), 0);
}

// The colliders alone, as a body's contact points name them: the same ones in the same order,
// cut at the same count, for a body of two colliders touching several others (two points each,
// a trigger among them that gives none).
TEST_F(PhysicsTest, GetContactCollidersNamesTheOtherSideOfEachContactPointInOrder) {
  Box("FloorLeft", {-1.5f, -1}, {3, 1});
  Box("FloorRight", {1.5f, -1}, {3, 1});
  Box("Wall", {-2.5f, 1}, {1, 4});
  Box("Mist", {0, 0}, {4, 4}, -1, true);
  // The crate starts a hundredth of a unit from the wall and above the left floor. The tail, at x
  // = 0.01 and 1 wide, lies across the seam of the two floors at x = 0. One body thus touches
  // three colliders through two of its own, and the order of the contacts is worth checking.
  Object* crate = Box("Crate", {-1.49f, 0.02f}, {1, 1}, kDynamic);
  Object* tail = world().CreateObject("Tail", &crate->transform());
  tail->transform().SetLocalPosition({1.5f, 0, 0});
  tail->AddComponent<BoxCollider2D>()->size = {1, 1};
  Frames(60);
  auto* rb = crate->GetComponent<Rigidbody2D>();
  ContactPoint2D points[16];
  const int total = rb->GetContacts(points, 16);
  ASSERT_GE(total, 4) << "the crate rests on both floors and leans on the wall";
  // Runs from no room at all, through each possible cut, to one more than there are points. The
  // shortened list must always be the beginning of the full one, even when the cut falls between
  // two points of the same collider.
  for (int max = 0; max <= total + 1; ++max) {
    SCOPED_TRACE(max);
    Collider2D* names[16] = {};
    const int n = rb->GetContactColliders(names, max);
    ASSERT_EQ(n, std::min(max, total));
    for (int i = 0; i < n; ++i) EXPECT_EQ(names[i], points[i].otherCollider) << i;
  }
}

TEST_F(PhysicsTest, LayerMatrixFromProjectAndAtRunTime) {
  // The fixture project says "Draggable" and "UI" never collide.
  EXPECT_NEAR(Physics2D::gravity().y, -9.81f, 1e-6f);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(8, 5));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 0));
  Box("Floor", {0, -1}, {20, 1}, -1, false, 5);
  Object* box = Box("Crate", {0, 1}, {1, 1}, kDynamic, false, 8);
  Frames(60);
  EXPECT_LT(box->transform().position().y, -2);  // fell through
  // Back on the default layer it lands on a floor of the default layer.
  Box("Floor2", {0, -8}, {20, 1}, -1, false, 0);
  // Only the field is written here, and the physics has to notice the new layer by itself. The
  // crate is already well below the first floor, so the next thing it can land on is Floor2, whose
  // top at -7.5 gives it a resting height of -7.
  box->layer = 0;
  Frames(120);
  EXPECT_NEAR(box->transform().position().y, -7, 0.05f);
  // The crate is resting on Floor2 when their layers stop colliding, so it is not enough to refuse
  // new contacts: the one already there has to go, and the crate has to start falling although
  // nothing else disturbs it.
  Physics2D::IgnoreLayerCollision(0, 0, true);
  Frames(30);
  EXPECT_LT(box->transform().position().y, -7.5f);
}

TEST_F(PhysicsTest, FreezePositionHoldsAnAxis) {
  Physics2D::SetGravity({0, 0});
  Object* o = Box("Scroller", {0, 0}, {1, 1}, kDynamic);
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetConstraints(kFreezePositionY);
  // In half a second the speed of 2 carries the body about one unit along x. The 3 along y would
  // make 1.5 units, of which the constraint must let nothing through.
  rb->SetVelocity({2, 3});
  Frames(30);
  EXPECT_NEAR(o->transform().position().y, 0, 1e-5f);
  EXPECT_GT(o->transform().position().x, 0.5f);
}

TEST_F(PhysicsTest, JointIsGoneWhenItsConnectedBodyIsDestroyed) {
  Object* anchorObj = Box("Pin", {0, 0}, {1, 1}, kKinematic);
  Object* hanging = Box("Hanging", {0, -2}, {1, 1}, kDynamic);
  auto* hinge = anchorObj->AddComponent<HingeJoint2D>();
  hinge->connectedBody = hanging->GetComponent<Rigidbody2D>();
  // A handle reads as null once its component is destroyed, where the plain pointer would be left
  // pointing at freed memory. This is how the end of the joint can be checked at all.
  Handle<HingeJoint2D> handle(hinge);
  Frames(30);
  EXPECT_TRUE(handle.get());
  EXPECT_NE(handle->joint(), nullptr);
  EXPECT_NEAR(hanging->transform().position().y, -2, 0.05f);  // held up by the pin
  // Box2D frees a body's joints together with the body. The hinge sits on the other object, which
  // lives on, so its component has to let go of the joint and be destroyed as well.
  world().Destroy(hanging);
  Frames(2);
  EXPECT_FALSE(handle.get());
  Frames(5);  // and nothing touches the freed joint
}

TEST_F(PhysicsTest, HingeConnectedAnchorCanBeMovedEveryStep) {
  Physics2D::SetGravity({0, -10});
  Object* pin = world().CreateObject("Pin");
  auto* pinBody = pin->AddComponent<Rigidbody2D>();
  pinBody->bodyType = RigidbodyType2D::Kinematic;
  auto* hinge = pin->AddComponent<HingeJoint2D>();
  hinge->autoConfigureConnectedAnchor = false;
  Object* bar = Box("Bar", {1, 0}, {2, 0.2f}, kDynamic);
  // Damps the swing, so that the bar, let go from level, hangs still well within the ten seconds
  // that follow.
  bar->GetComponent<Rigidbody2D>()->angularDrag = 3;
  hinge->connectedBody = bar->GetComponent<Rigidbody2D>();
  hinge->connectedAnchor = {-1, 0};  // the bar's left end
  Frames(600);
  // The bar hangs from its left end: its origin is a unit below the pin.
  EXPECT_NEAR(bar->transform().position().y, -1, 0.05f);
  for (int i = 0; i < 300; ++i) {
    // The anchor goes from -1 to -0.9, then -0.81, and is within 0.01 of the bar's origin after
    // some 45 steps. The remaining steps let the bar settle there. Only the field is written, so
    // the joint has to pick up a changed anchor at each step.
    hinge->connectedAnchor = hinge->connectedAnchor * 0.9f;  // slide the pin to the bar's origin
    Steps(1);
  }
  EXPECT_NEAR(bar->transform().position().x, 0, 0.05f);
  EXPECT_NEAR(bar->transform().position().y, 0, 0.05f);
}

TEST_F(PhysicsTest, BrokenJointDestroysItsComponent) {
  Object* pin = Box("Pin", {0, 0}, {1, 1}, kStatic);
  Object* weight = Box("Weight", {0, -2}, {1, 1}, kDynamic);
  weight->GetComponent<Rigidbody2D>()->SetMass(50);
  auto* hinge = pin->AddComponent<HingeJoint2D>();
  hinge->connectedBody = weight->GetComponent<Rigidbody2D>();
  // The weight of 50 pulls with about 490 under normal gravity, far above the limit of 10, so the
  // joint cannot hold it. The hinge component goes with the broken joint, and the weight drops
  // below where it hung.
  hinge->breakForce = 10;
  Handle<HingeJoint2D> handle(hinge);
  Frames(10);
  EXPECT_FALSE(handle.get());
  EXPECT_LT(weight->transform().position().y, -2.1f);
}

TEST_F(PhysicsTest, FixedAndFrictionJointsHoldBodies) {
  Object* ground = Box("Ground", {0, 0}, {1, 1}, kStatic);
  Object* glued = Box("Glued", {1, 0}, {1, 1}, kDynamic);
  auto* fixed = glued->AddComponent<FixedJoint2D>();
  // The glued box has nothing beneath it, and a second of free fall would take it almost 5 m down,
  // so staying within 0.02 is the joint's work alone.
  fixed->connectedBody = ground->GetComponent<Rigidbody2D>();
  Object* slowed = Box("Slowed", {5, 0}, {1, 1}, kDynamic);
  slowed->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  slowed->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
  // No connected body is set, so the friction works against the world itself. With gravity off for
  // this body, nothing but the joint can take its speed away.
  auto* friction = slowed->AddComponent<FrictionJoint2D>();
  friction->maxForce = 100;
  Frames(60);
  EXPECT_NEAR(glued->transform().position().x, 1, 0.02f);
  EXPECT_NEAR(glued->transform().position().y, 0, 0.02f);
  EXPECT_NEAR(slowed->GetComponent<Rigidbody2D>()->velocity().x, 0, 0.01f);
}

TEST_F(PhysicsTest, BallRestsOnAnEdgeFloor) {
  Object* ground = world().CreateObject("Ground");
  ground->AddComponent<EdgeCollider2D>()->points = {{-5, 0}, {0, -0.5f}, {5, 0}};
  Object* ball = world().CreateObject("Ball");
  ball->transform().SetPosition({0, 3, 0});
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->radius = 0.5f;
  Frames(240);
  EXPECT_NEAR(ball->transform().position().x, 0, 0.05f);  // rolled into the dip
  // The dip is at y = -0.5 and the ball's radius is 0.5, so its centre comes to rest close to 0.
  EXPECT_NEAR(ball->transform().position().y, 0.0f, 0.1f);
  // An edge is a line without an inside, so even a point exactly on it does not count as
  // overlapped.
  EXPECT_FALSE(ground->GetComponent<EdgeCollider2D>()->OverlapPoint({0, -0.5f}));
}

TEST_F(PhysicsTest, ChildColliderIsPartOfItsParentsBody) {
  Physics2D::SetGravity({0, 0});
  Object* cart = Box("Cart", {0, 0}, {1, 1}, kDynamic);
  Object* flag = world().CreateObject("Flag");
  flag->transform().SetParent(&cart->transform());
  flag->transform().SetLocalPosition({0, 2, 0});
  auto* c = flag->AddComponent<BoxCollider2D>();
  // The flag has no body of its own, so its collider belongs to the one found further up, on its
  // parent. It has to move with that body although nothing moves the flag itself.
  EXPECT_EQ(c->attachedRigidbody(), cart->GetComponent<Rigidbody2D>());
  cart->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
  Frames(60);
  EXPECT_NEAR(flag->transform().position().x, cart->transform().position().x, 1e-4f);
  EXPECT_TRUE(c->OverlapPoint(cart->transform().position().xy() + Vec2{0, 2}));
  // Without the body the collider stays where it is, fixed.
  cart->GetComponent<Rigidbody2D>()->SetEnabled(false);
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  EXPECT_TRUE(c->OverlapPoint(flag->transform().position().xy()));
}

TEST_F(PhysicsTest, BodyOutOfTheSimulationLeavesItsContacts) {
  Box("Floor", {0, -1}, {20, 1});
  Object* box = Box("Crate", {0, 0.05f}, {1, 1}, kDynamic);
  Frames(30);
  Take();
  box->GetComponent<Rigidbody2D>()->SetSimulated(false);
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Floor CollisionExit:Crate", "Crate CollisionExit:Floor"}));
  Frames(30);
  // The crate no longer has a contact with the floor, so if gravity still worked on it, half a
  // second would sink it by more than a metre.
  EXPECT_NEAR(box->transform().position().y, 0, 0.05f);  // it does not fall either
}

TEST_F(PhysicsTest, KinematicMovePositionArrivesInOneStep) {
  Object* lift = Box("Lift", {0, 0}, {1, 1}, kKinematic);
  auto* rb = lift->GetComponent<Rigidbody2D>();
  // The last move is 41 units long. Box2D limits how far a velocity can carry a body in one step,
  // by default to 2 units, so a move made only by setting a speed would stop short of the target.
  for (Vec2 to : {Vec2{0.5f, 0.25f}, Vec2{1, 2}, Vec2{-40, 3}}) {
    rb->MovePosition(to);
    Steps(1);
    EXPECT_NEAR(rb->position().x, to.x, 1e-4f);
    EXPECT_NEAR(rb->position().y, to.y, 1e-4f);
    // Nothing may be left of the speed that brought the body there, or it would drift on past the
    // target in the next step.
    EXPECT_NEAR(rb->velocity().Length(), 0, 1e-5f);
  }
}
TEST_F(PhysicsTest, HingeLimitsHoldWhileTheAnchorMoves) {
  Physics2D::SetGravity({0, -10});
  Object* pin = world().CreateObject("Pin");
  pin->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  auto* hinge = pin->AddComponent<HingeJoint2D>();
  hinge->autoConfigureConnectedAnchor = false;
  hinge->useLimits = true;
  hinge->limits = {0, 0};
  Object* bar = Box("Bar", {1, 0}, {2, 0.2f}, kDynamic);
  hinge->connectedBody = bar->GetComponent<Rigidbody2D>();
  hinge->connectedAnchor = {-1, 0};
  for (int i = 0; i < 600; ++i) {
    // The anchor swaps between -1 and -0.998, so the joint is changed again and again while its
    // limits of 0 to 0 leave no swing. If each change took the bar's angle at that moment as the
    // new zero, small errors would add up over the 600 frames and the bar would sag.
    hinge->connectedAnchor.x = -1.0f + 0.002f * float(i % 2);  // re-made every step
    Frames(1);
  }
  float a = bar->transform().rotation().ZDegrees();
  // Measures the tilt both ways round, so that 359.8 degrees counts as 0.2 and not as almost a
  // full turn.
  EXPECT_LT(std::min(a, 360 - a), 0.5f);  // still level
}

TEST_F(PhysicsTest, FixedCollidersOverlappingEachOtherReportNothing) {
  Box("Water", {0, 0}, {4, 4}, -1, true);
  Box("Rock", {0, 0}, {1, 1});
  // A static body and colliders without a body count alike here: none of them moves, so no pair
  // among them is an event, not even with the trigger.
  Box("Reef", {1, 0}, {1, 1}, kStatic);
  Frames(30);
  EXPECT_EQ(Take(), std::vector<std::string>{});
}
TEST_F(PhysicsTest, KinematicTriggersSeeKinematicAndFixedColliders) {
  // Box2D makes contacts only where at least one of the two bodies is dynamic, and here none is.
  // The pairs with this trigger have to be found in addition to its contacts. Far lies well
  // outside and shows that being kinematic is not enough to be reported.
  Box("Moving Spot", {0, 0}, {4, 4}, kKinematic, true);
  Box("Frozen", {1, 0}, {1, 1}, kKinematic);
  Box("Rock", {-1, 0}, {1, 1});
  Box("Far", {10, 0}, {1, 1}, kKinematic);
  Frames(10);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Moving Spot TriggerEnter:Frozen", "Frozen TriggerEnter:Moving Spot",
                                               "Moving Spot TriggerEnter:Rock", "Rock TriggerEnter:Moving Spot"}));
}
// The box around a collider's shapes where the world holds them now (nothing brought up to date).
b2AABB HeldBox(const Collider2D& c) {
  b2AABB out{};
  bool first = true;
  for (b2Fixture* f : c.fixtures())
    for (int k = 0; k < f->GetShape()->GetChildCount(); ++k) {
      b2AABB b;
      f->GetShape()->ComputeAABB(&b, f->GetBody()->GetTransform(), k);
      // The first box replaces the zeros instead of being joined with them, otherwise the origin
      // would be part of each result. A collider without shapes gives the zero box.
      if (first) out = b;
      else out.Combine(b);
      first = false;
    }
  return out;
}

TEST_F(PhysicsTest, CollidersFollowEveryChangeUpTheirHierarchy) {
  // Under one holder: a fixed collider, a kinematic cart's own collider and a flag on the cart.
  Object* holder = world().CreateObject("Holder");
  Object* fixed = Box("Fixed", {3, 0}, {1, 0.5f});
  fixed->transform().SetParent(&holder->transform());
  Object* cart = Box("Cart", {-3, 0}, {1, 0.5f}, kKinematic);
  cart->transform().SetParent(&holder->transform());
  Object* flag = world().CreateObject("Flag");
  flag->transform().SetParent(&cart->transform());
  flag->transform().SetLocalPosition({0, 2, 0});
  flag->AddComponent<BoxCollider2D>()->size = {0.5f, 1};
  Object* other = world().CreateObject("Other");
  other->transform().SetPosition({5, -5, 0});
  Steps(1);
  struct Edit {
    const char* what;
    std::function<void()> apply;
  };
  Transform& h = holder->transform();
  // Each edit works on what the ones before it left, so the later ones run with the holder
  // mirrored, the cart scaled and the flag turned. A change at the top has to reach the flag two
  // levels below, through a cart that has a body of its own.
  const std::vector<Edit> edits = {
      {"holder moved", [&] { h.SetLocalPosition({2, 1, 0}); }},
      {"holder turned", [&] { h.SetLocalRotation(Quat::FromZ(40)); }},
      {"holder scaled", [&] { h.SetLocalScale({1.5f, 0.75f, 1}); }},
      {"holder mirrored", [&] { h.SetLocalScale({-1, 1, 1}); }},
      {"cart scaled", [&] { cart->transform().SetLocalScale({2, 2, 1}); }},
      {"flag moved on the cart", [&] { flag->transform().SetLocalPosition({1, -2, 0}); }},
      {"flag turned on the cart", [&] { flag->transform().RotateZ(30); }},
      {"flag scaled", [&] { flag->transform().SetLocalScale({0.5f, 3, 1}); }},
      {"holder under another, kept in place", [&] { h.SetParent(&other->transform(), true); }},
      {"the other moved", [&] { other->transform().SetPosition({-4, 6, 0}); }},
      {"the other turned and scaled", [&] {
         other->transform().SetRotation(Quat::FromZ(-100));
         other->transform().SetLocalScale({1.25f, 1.25f, 1});
       }},
      {"nothing", [] {}},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    e.apply();
    Steps(1);
    for (Object* o : {fixed, cart, flag}) {
      SCOPED_TRACE(o->name);
      // The same box made afresh where the transform stands now.
      const Transform& t = o->transform();
      // The twin has no parent and gets its position, turn and scale directly, so its box does not
      // depend on how changes pass down a hierarchy, which is the thing being tested.
      Object* twin = world().CreateObject("Twin");
      twin->transform().SetPosition(testing_support::FreshPosition(t));
      twin->transform().SetRotation(testing_support::FreshRotation(t));
      twin->transform().SetLocalScale(testing_support::FreshScale(t));
      auto* fresh = twin->AddComponent<BoxCollider2D>();
      fresh->size = o->GetComponent<BoxCollider2D>()->size;
      (void)fresh->bounds();  // its shape made again at that size
      const b2AABB held = HeldBox(*o->GetComponent<BoxCollider2D>()), want = HeldBox(*fresh);
      EXPECT_NEAR(held.lowerBound.x, want.lowerBound.x, 1e-4f);
      EXPECT_NEAR(held.lowerBound.y, want.lowerBound.y, 1e-4f);
      EXPECT_NEAR(held.upperBound.x, want.upperBound.x, 1e-4f);
      EXPECT_NEAR(held.upperBound.y, want.upperBound.y, 1e-4f);
      // Removed at once and not at the frame's end, so that no twin is left standing as one more
      // fixed collider in the steps of the next edit.
      world().DestroyImmediate(twin);
    }
  }
}
// The quick test for polygons that stand apart, against Box2D's own overlap test over a sweep of
// places and turns: it never calls apart two shapes that Box2D finds overlapping, and it does
// see the ones that are plainly apart.
TEST(PolygonsApartTest, AgreesWithBox2DsOverlapTest) {
  b2PolygonShape box, triangle, wide;
  box.SetAsBox(0.5f, 0.5f);
  const b2Vec2 corners[3] = {{0, 0}, {1.2f, 0.1f}, {0.3f, 0.9f}};
  triangle.Set(corners, 3);
  wide.SetAsBox(1.5f, 0.2f, {0.3f, -0.1f}, 0.4f);
  // Each shape is tried against each, itself included and in both orders, since a test that looks
  // for a gap along the sides of one shape could answer differently when the two are swapped.
  const b2PolygonShape* shapes[3] = {&box, &triangle, &wide};
  int apart = 0, overlapping = 0;
  for (const b2PolygonShape* a : shapes)
    for (const b2PolygonShape* b : shapes)
      for (float x = -3; x <= 3; x += 0.05f)
        for (float y = -2; y <= 2; y += 0.25f)
          for (float turn : {0.0f, 0.7f, 2.0f, -1.3f}) {
            b2Transform xa, xb;
            xa.Set({0.2f, -0.1f}, 0.3f);
            xb.Set({x, y}, turn);
            const bool overlap = b2TestOverlap(a, 0, b, 0, xa, xb);
            const bool quick = PolygonsClearlyApart(*a, xa, *b, xb);
            // The quick test may be wrong in one direction only. Not noticing that two shapes are
            // apart is allowed and leaves the pair to the full test, but calling an overlapping
            // pair apart would lose a real contact.
            ASSERT_FALSE(quick && overlap) << "x " << x << " y " << y << " turn " << turn;
            apart += quick;
            overlapping += overlap;
          }
  // Both answers come up often, and most shapes a fair way apart are seen by the quick test.
  EXPECT_GT(overlapping, 1000);
  EXPECT_GT(apart, 5000);
  // Two boxes a tenth apart side by side, and the same boxes just touching.
  b2Transform at, near, touching;
  at.SetIdentity();
  // The boxes are 1 wide, so centres 1.1 apart leave a gap of 0.1, and centres 1.0 apart leave
  // none. Shapes that just touch must not be called apart.
  near.Set({1.1f, 0}, 0);
  touching.Set({1.0f, 0}, 0);
  EXPECT_TRUE(PolygonsClearlyApart(box, at, box, near));
  EXPECT_FALSE(PolygonsClearlyApart(box, at, box, touching));
}

}  // namespace physics_test
