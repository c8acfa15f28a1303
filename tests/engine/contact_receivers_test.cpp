// Who hears trigger and collision events: the components whose type overrides the handler, on the
// collider's object and on its body's object, enabled or not, including one added by an earlier
// handler; an object without a handler is passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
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

}  // namespace contact_receivers_test
