// Who hears trigger and collision events: the components whose type overrides the handler, on the
// collider's object and on its body's object, enabled or not, including one added by an earlier
// handler; an object without a handler is passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "support/world_fixture.h"

using namespace engine;

namespace contact_receivers_test {

std::vector<std::string>& Heard() {
  static std::vector<std::string> h;
  return h;
}

class EnterListener : public Component {
 public:
  void OnTriggerEnter2D(Collider2D& c) override { Heard().push_back(object().name + " enter:" + c.object().name); }
};
ZV_COMPONENT(EnterListener) {}

class StayCounter : public Component {
 public:
  int stays = 0;
  void OnTriggerStay2D(Collider2D&) override { ++stays; }
};
ZV_COMPONENT(StayCounter) {}

// Adds an EnterListener to the other side when it first meets it.
class Introducer : public Component {
 public:
  void OnTriggerEnter2D(Collider2D& c) override {
    Heard().push_back(object().name + " introduces:" + c.object().name);
    if (!c.object().GetComponent<StayCounter>()) c.object().AddComponent<StayCounter>();
  }
};
ZV_COMPONENT(Introducer) {}

class Bumper : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override { Heard().push_back(object().name + " bump:" + c.gameObject->name); }
  void OnCollisionExit2D(const Collision2D& c) override { Heard().push_back(object().name + " apart:" + c.gameObject->name); }
};
ZV_COMPONENT(Bumper) {}

// Keeps the points of the first collision stay it hears.
class PointRecorder : public Component {
 public:
  bool heard = false;
  std::vector<ContactPoint2D> points;
  void OnCollisionStay2D(const Collision2D& c) override {
    if (heard) return;
    heard = true;
    points = c.contacts;
  }
};
ZV_COMPONENT(PointRecorder) {}

// Gives what enters it a PointRecorder.
class RecorderGiver : public Component {
 public:
  void OnTriggerEnter2D(Collider2D& c) override {
    if (!c.object().GetComponent<PointRecorder>()) c.object().AddComponent<PointRecorder>();
  }
};
ZV_COMPONENT(RecorderGiver) {}

// Hears stays and exits; at its first stay with `firstOf` it takes `gone` out of the world at
// once, in the middle of the step's stays.
class Remover : public Component {
 public:
  std::string firstOf;
  Object* gone = nullptr;
  void OnTriggerStay2D(Collider2D& c) override {
    Heard().push_back(object().name + " stay:" + c.object().name);
    if (gone && c.object().name == firstOf) {
      Object* o = gone;
      gone = nullptr;
      World::Get().DestroyImmediate(o);
    }
  }
  void OnTriggerExit2D(Collider2D& c) override { Heard().push_back(object().name + " exit:" + c.object().name); }
};
ZV_COMPONENT(Remover) {}

// No handler at all.
class Bystander : public Component {};
ZV_COMPONENT(Bystander) {}

class ContactReceiversTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Heard().clear();
  }
  Object* Box(const std::string& name, Vec2 at, Vec2 size, bool body, bool trigger) {
    Object* o = world().CreateObject(name);
    o->transform().SetPosition({at.x, at.y, 0});
    if (body) o->AddComponent<Rigidbody2D>()->gravityScale = 0;
    auto* c = o->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
};

TEST_F(ContactReceiversTest, TypesKnowWhichContactHandlersTheyOverride) {
  struct Row {
    const char* type;
    uint32_t hooks;
  };
  const std::vector<Row> rows = {
      {"EnterListener", kHookTriggerEnter2D},
      {"StayCounter", kHookTriggerStay2D},
      {"Introducer", kHookTriggerEnter2D},
      {"Bumper", kHookCollisionEnter2D | kHookCollisionExit2D},
      {"Bystander", 0},
      {"Rigidbody2D", 0},
  };
  for (const Row& r : rows) {
    const TypeInfo* info = TypeRegistry::Get().Find(r.type);
    ASSERT_NE(info, nullptr) << r.type;
    EXPECT_EQ(info->hooks & kContactHooks, r.hooks) << r.type;
  }
}

TEST_F(ContactReceiversTest, EachHandlerHearsItsOwnEventAndObjectsKeepTheirComponentsHooks) {
  Object* pool = Box("Pool", {0, 0}, {4, 4}, false, true);
  auto* enter = pool->AddComponent<EnterListener>();
  auto* stay = pool->AddComponent<StayCounter>();
  pool->AddComponent<Bystander>();
  Object* duck = Box("Duck", {0, 0}, {1, 1}, true, false);
  duck->AddComponent<Bystander>();
  EXPECT_EQ(pool->componentHooks() & kContactHooks, kHookTriggerEnter2D | kHookTriggerStay2D);
  EXPECT_EQ(duck->componentHooks() & kContactHooks, 0u) << "the duck's object has no handler: it is passed over";

  Frames(12);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Pool enter:Duck"}));
  EXPECT_GE(stay->stays, 8);
  // A disabled handler still hears (as every component of the object always has).
  enter->SetEnabled(false);
  duck->transform().SetPosition({10, 0, 0});
  Frames(3);
  duck->transform().SetPosition({0, 0, 0});
  Frames(3);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Pool enter:Duck", "Pool enter:Duck"}));
  // The handler destroyed: the object's hooks lose it.
  world().Destroy(enter);
  Frames(1);
  EXPECT_EQ(pool->componentHooks() & kContactHooks, kHookTriggerStay2D);
}

TEST_F(ContactReceiversTest, AHandlerAddedByAnotherHandlerHearsTheNextEvents) {
  Object* gate = Box("Gate", {0, 0}, {4, 4}, false, true);
  gate->AddComponent<Introducer>();
  Object* guest = Box("Guest", {0, 0}, {1, 1}, true, false);
  Frames(6);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Gate introduces:Guest"}));
  auto* counter = guest->GetComponent<StayCounter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_GE(counter->stays, 2) << "the guest's object now has a stay handler";
}

TEST_F(ContactReceiversTest, AStayHandlerGetsTheStepsPointsWhetherItWasThereOrCameDuringTheEvents) {
  // Nobody listens for the stays of the bodies on the floor while they settle: their points are
  // not worked out. Then a trigger's enter gives some of them a stay handler, and the stays of the
  // same step, which come after the enters, hand them the points Box2D holds for that step, as
  // they do to a body that had its handler all along.
  Box("Floor", {0, -1}, {40, 1}, false, false);
  auto outline = [](Object& o) {
    o.AddComponent<Rigidbody2D>();  // concave: several pieces on the floor
    o.AddComponent<PolygonCollider2D>()->points = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0.6f, 0.5f}, {0.5f, 0},
                                                   {-0.2f, 0}, {-0.4f, 0.7f}, {-1, 0.5f}};
  };
  Object* box = Box("Box", {-8, 0.2f}, {1, 1}, true, false);
  box->GetComponent<Rigidbody2D>()->gravityScale = 1;
  Object* animal = world().CreateObject("Animal");
  animal->transform().SetPosition({4, 0.2f, 0});
  animal->transform().SetRotation(Quat::FromZ(3));
  outline(*animal);
  Object* listener = world().CreateObject("Listener");  // the same, listening from the start
  listener->transform().SetPosition({12, 0.2f, 0});
  listener->transform().SetRotation(Quat::FromZ(3));
  outline(*listener);
  auto* all = listener->AddComponent<PointRecorder>();
  Frames(20);  // still settling: the points change from step to step
  ASSERT_TRUE(all->heard);
  for (Object* o : {box, animal, listener}) {
    SCOPED_TRACE(o->name);
    Object* gate = Box("Gate", o->transform().position().xy(), {3, 3}, false, true);
    gate->AddComponent<RecorderGiver>();
    auto* recorder = o->GetComponent<PointRecorder>();
    if (recorder) {
      recorder->heard = false;
      recorder->points.clear();
    }
    Physics2D::Simulate(Time::fixedDeltaTime);
    recorder = o->GetComponent<PointRecorder>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->heard);
    // The same points as the body's own contacts after that step.
    ContactPoint2D expected[16];
    const int n = o->GetComponent<Rigidbody2D>()->GetContacts(expected, 16);
    ASSERT_GE(n, 2);
    ASSERT_EQ(recorder->points.size(), static_cast<size_t>(n));
    auto key = [](const ContactPoint2D& p) { return std::make_pair(p.point.x, p.point.y); };
    std::vector<ContactPoint2D> want(expected, expected + n), got = recorder->points;
    std::sort(want.begin(), want.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::sort(got.begin(), got.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(got[i].point, want[i].point);
      EXPECT_EQ(got[i].normal, want[i].normal);
      EXPECT_EQ(got[i].separation, want[i].separation);
      EXPECT_EQ(got[i].normalImpulse, want[i].normalImpulse);
      EXPECT_EQ(got[i].collider, want[i].collider);
      EXPECT_EQ(got[i].otherCollider, want[i].otherCollider);
    }
    world().Destroy(gate);
  }
}

TEST_F(ContactReceiversTest, CollisionsReachTheBodysObjectFromAChildCollider) {
  Object* floor = Box("Floor", {0, -1}, {10, 1}, false, false);
  floor->AddComponent<Bumper>();
  Object* cart = world().CreateObject("Cart");
  cart->transform().SetPosition({0, 1, 0});
  cart->AddComponent<Rigidbody2D>();
  cart->AddComponent<Bumper>();
  Object* wheel = world().CreateObject("Wheel", &cart->transform());
  wheel->AddComponent<CircleCollider2D>()->radius = 0.5f;
  Frames(60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Floor bump:Wheel", "Cart bump:Floor"}));
  Heard().clear();
  cart->GetComponent<Rigidbody2D>()->SetVelocity({0, 20});
  Frames(20);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Floor apart:Wheel", "Cart apart:Floor"}));
}

TEST_F(ContactReceiversTest, BoundsFollowATransformMovedByHandBeforeTheNextStep) {
  Object* crate = Box("Crate", {0, 0}, {2, 1}, true, false);
  Object* post = Box("Post", {5, 0}, {1, 3}, false, false);
  Frames(1);
  crate->transform().SetPosition({3, 4, 0});
  post->transform().SetPosition({-6, 1, 0});
  const Bounds c = crate->GetComponent<BoxCollider2D>()->bounds();
  EXPECT_NEAR(c.center.x, 3, 1e-4);
  EXPECT_NEAR(c.center.y, 4, 1e-4);
  EXPECT_NEAR(c.extents.x, 1, 1e-4);
  const Bounds p = post->GetComponent<BoxCollider2D>()->bounds();
  EXPECT_NEAR(p.center.x, -6, 1e-4);
  EXPECT_NEAR(p.extents.y, 1.5, 1e-4);
  // A size changed by hand reshapes the collider for its bounds too.
  post->GetComponent<BoxCollider2D>()->size = {2, 2};
  EXPECT_NEAR(post->GetComponent<BoxCollider2D>()->bounds().extents.y, 1, 1e-4);
  EXPECT_TRUE(post->GetComponent<BoxCollider2D>()->OverlapPoint({-6.9f, 1.9f}));
}

// Who listens on a collider's side is kept between steps: after every kind of edit that changes it
// (a handler added to or taken from its object or its body's object, an object switched off and on,
// a body given to its own object and taken away again) the kept answer is the fresh one.
TEST_F(ContactReceiversTest, TheListenersKeptForAColliderFollowEveryEdit) {
  Object* floor = Box("Floor", {0, -1}, {10, 1}, false, false);
  Object* cart = world().CreateObject("Cart");
  cart->AddComponent<Rigidbody2D>()->gravityScale = 0;
  Object* wheel = world().CreateObject("Wheel", &cart->transform());
  wheel->AddComponent<CircleCollider2D>()->radius = 0.5f;
  Object* sled = Box("Sled", {4, 0}, {1, 1}, true, false);
  Object* flag = world().CreateObject("Flag", &wheel->transform());
  flag->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
  Frames(2);
  std::vector<Collider2D*> colliders;
  for (Object* o : {floor, wheel, sled, flag}) colliders.push_back(o->GetComponent<Collider2D>());
  auto same = [&](const char* after) {
    for (Collider2D* c : colliders)
      if (c->isActiveAndEnabled()) {
        EXPECT_EQ(c->contactListeners(), c->ContactListenersNow()) << c->object().name << " after " << after;
      }
  };
  same("the start");
  EXPECT_EQ(colliders[1]->contactListeners(), 0u);
  cart->AddComponent<Bumper>();
  same("a handler on the body's object");
  EXPECT_EQ(colliders[1]->contactListeners(), kHookCollisionEnter2D | kHookCollisionExit2D);
  wheel->AddComponent<EnterListener>();
  same("a handler on its own object");
  flag->SetActive(false);
  same("a child switched off");
  flag->SetActive(true);
  Frames(1);
  same("a child switched on");
  world().Destroy(cart->GetComponent<Bumper>());
  Frames(1);
  same("a handler destroyed");
  EXPECT_EQ(colliders[1]->contactListeners(), kHookTriggerEnter2D);
  cart->AddComponent<StayCounter>();
  same("another handler on the body's object");
  EXPECT_EQ(colliders[1]->contactListeners(), kHookTriggerEnter2D | kHookTriggerStay2D);
  wheel->AddComponent<Rigidbody2D>()->gravityScale = 0;
  Frames(1);
  same("a body of its own");
  EXPECT_EQ(colliders[1]->contactListeners(), kHookTriggerEnter2D);
  world().Destroy(wheel->GetComponent<Rigidbody2D>());
  Frames(1);
  same("its own body taken away");
  EXPECT_EQ(colliders[1]->contactListeners(), kHookTriggerEnter2D | kHookTriggerStay2D);
  floor->AddComponent<PointRecorder>();
  same("a handler on a fixed collider");
  EXPECT_EQ(colliders[0]->contactListeners(), kHookCollisionStay2D);
}

// A stay handler that takes a collider out of the world at once ends its pairs there: the other
// sides hear it exit, and none of its pairs that were still to stay is handed out (each side of
// them listens), while the pairs after it stay as before.
TEST_F(ContactReceiversTest, AColliderTakenAwayByAStayHandlerHearsAndGivesNoMoreStays) {
  Object* pond = Box("Pond", {0, 0}, {6, 6}, false, true);
  auto* remover = pond->AddComponent<Remover>();
  Box("First", {-1, 0}, {1, 1}, true, false);
  Object* second = Box("Second", {1, 0}, {1, 1}, true, false);
  second->AddComponent<Remover>();
  Box("Third", {0, 2}, {1, 1}, true, false);
  Frames(3);
  ASSERT_NE(std::find(Heard().begin(), Heard().end(), "Second stay:Pond"), Heard().end());
  Heard().clear();
  remover->firstOf = "First";
  remover->gone = second;
  Frames(4);
  const std::vector<std::string>& heard = Heard();
  auto exit = std::find(heard.begin(), heard.end(), "Pond exit:Second");
  ASSERT_NE(exit, heard.end());
  ASSERT_NE(exit, heard.begin());
  EXPECT_EQ(*(exit - 1), "Pond stay:First");
  ASSERT_NE(exit + 1, heard.end());
  EXPECT_EQ(*(exit + 1), "Pond stay:Third");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Pond exit:Second"), 1);
  for (auto it = exit; it != heard.end(); ++it) {
    EXPECT_NE(*it, "Pond stay:Second");
    EXPECT_NE(*it, "Second stay:Pond");
  }
  EXPECT_GT(std::count(exit, heard.end(), "Pond stay:First"), 0) << "the pond keeps its other guests";
}

}  // namespace contact_receivers_test
