// Stacking on the boat: the flood through the contacts, the counter's wait and message, and the
// drawing order, on a small yard (a kinematic boat box over the ground, three box animals).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/drawable.h"
#include "engine/render/text_mesh.h"
#include "engine/storage/key_value_store.h"
#include "game/common/animal_state_hooks.h"
#include "game/drag/stack_counter.h"
#include "game/drag/stackable_updater.h"
#include "support/stack_log.h"
#include "support/stack_yard.h"
#include "support/world_fixture.h"

using namespace engine;
using testing_support::StackLog;
using zoravel::StackableUpdater;
using zoravel::StackCounter;

namespace {

// The yard: the boat's origin is at y -2.5, its deck at y -2; the ground's top is at y -4.
class StackYardTest : public testing_support::WorldTest {
 protected:
  StackYardTest() : WorldTest(testing_support::StackYardAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    zoravel::AnimalStateHooks::isDragging = nullptr;  // the yard's animals answer no hooks
    zoravel::AnimalStateHooks::isScalingUp = nullptr;
    ASSERT_TRUE(world().LoadSceneNow("StackYard"));
    StackLog::Lines().clear();
    counter = world().FindObjectOfType<StackCounter>();
    ASSERT_NE(counter, nullptr);
  }

  static Object* Obj(const std::string& name) { return world().Find(name); }
  static StackableUpdater* Tracker(const std::string& name) { return Obj(name)->GetComponent<StackableUpdater>(); }

  // Puts an animal somewhere at rest; a held one hangs where it is put (kinematic), as under a
  // finger, and has been told "OnStartDrag".
  static void Place(const std::string& name, Vec2 at, Vec2 size = {1, 1}, bool held = false) {
    Object* o = Obj(name);
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetRotation(Quat::identity());
    o->GetComponent<BoxCollider2D>()->size = size;
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
    if (held) {
      rb->SetBodyType(RigidbodyType2D::Kinematic);
      o->SendMessage("OnStartDrag");
    }
  }
  static void Lift(const std::string& name) { Obj(name)->SendMessage("OnStartDrag"); }
  static void Drop(const std::string& name) { Obj(name)->SendMessage("OnStopDrag"); }
  // The three animals piled on the deck.
  static void Pile() {
    Place("A", {3, -1.5});
    Place("B", {3, -0.5});
    Place("C", {3, 0.5});
  }
  static std::string Stacked() {
    std::string s;
    for (const char* n : {"A", "B", "C"})
      if (Tracker(n)->ImStacked) s += n;
    return s;
  }
  static int Messages() { return StackLog::Count("Finale:OnAllAnimalsStacked(Finale)"); }

  StackCounter* counter = nullptr;
};

struct FloodCase {
  const char* name;
  struct Animal {
    const char* name;
    Vec2 at;
    Vec2 size;
    bool held;
  };
  std::vector<Animal> animals;
  const char* stacked;
};

TEST_F(StackYardTest, FloodFollowsContactsUpFromTheBoat) {
  const std::vector<FloodCase> cases = {
      {"nothing on the boat", {}, ""},
      {"two on the deck, one on the ground", {{"A", {1.5f, -1.5f}, {1, 1}, false}, {"B", {4.5f, -1.5f}, {1, 1}, false}}, "AB"},
      {"a pile of three", {{"A", {3, -1.5f}, {1, 1}, false}, {"B", {3, -0.5f}, {1, 1}, false}, {"C", {3, 0.5f}, {1, 1}, false}}, "ABC"},
      // Held above the boat on a stacked animal: not counted, but the one resting on it is.
      {"held in the middle passes the flood",
       {{"A", {3, -1.5f}, {1, 1}, false}, {"B", {3, -0.5f}, {1, 1}, true}, {"C", {3, 0.5f}, {1, 1}, false}}, "AC"},
      {"held on the deck alone", {{"A", {3, -1.5f}, {1, 1}, true}}, ""},
      // Standing on the ground against the boat's side, origin below the boat's: it blocks, and
      // the animal on top of it is not stacked through it.
      {"against the side blocks",
       {{"A", {6.5f, -3}, {1, 2}, false}, {"B", {6.7f, -1.5f}, {1, 1}, false}, {"C", {2, -1.5f}, {1, 1}, false}}, "C"},
      {"resting on the ground only", {{"A", {-6, -3.5f}, {1, 1}, false}, {"B", {-6, -2.5f}, {1, 1}, false}}, ""},
  };
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const auto& a : c.animals) Place(a.name, a.at, a.size, a.held);
    Frames(40);
    EXPECT_EQ(Stacked(), c.stacked);
    for (const char* n : {"A", "B", "C"}) EXPECT_EQ(Tracker(n)->IWasStacked, Tracker(n)->ImStacked) << n << " told";
    TearDown();
  }
}

TEST_F(StackYardTest, AnimalAgainstTheSideTouchesTheBoatYetBlocks) {
  Place("A", {6.5f, -3}, {1, 2});
  Place("B", {6.7f, -1.5f});
  Frames(40);
  ContactPoint2D contacts[StackableUpdater::kMaxContacts];
  const int n = Obj("A")->GetComponent<Rigidbody2D>()->GetContacts(contacts, StackableUpdater::kMaxContacts);
  bool touchesBoat = false, carriesB = false;
  for (int i = 0; i < n; ++i) {
    touchesBoat = touchesBoat || &contacts[i].otherCollider->object() == Obj("Boat");
    carriesB = carriesB || &contacts[i].otherCollider->object() == Obj("B");
  }
  EXPECT_TRUE(touchesBoat);
  EXPECT_TRUE(carriesB);
  EXPECT_EQ(Stacked(), "");
  // The same two with the lower one's origin level with the boat's: both are stacked.
  Place("A", {6.5f, -2.5f}, {1, 3});
  Place("B", {6.7f, -0.5f});
  Frames(40);
  EXPECT_EQ(Stacked(), "AB");
}

TEST_F(StackYardTest, EachChangeIsToldOnceAndAMissingReceiverOnlyLogs) {
  Obj("B")->GetComponent<StackLog>()->SetEnabled(false);
  World::Get().Destroy(Obj("B")->GetComponent<StackLog>());  // B has no receiver at all
  Frames(1);
  LogCapture log;
  Pile();
  Frames(40);
  EXPECT_EQ(Stacked(), "ABC");
  EXPECT_EQ(StackLog::Count("A:OnStartStackable"), 1);
  EXPECT_EQ(StackLog::Count("C:OnStartStackable"), 1);
  EXPECT_TRUE(log.Contains("\"OnStartStackable\" has no receiver on \"B\""));
  Lift("C");
  Frames(2);
  EXPECT_EQ(StackLog::Count("C:OnStopStackable"), 1);
  EXPECT_EQ(StackLog::Count("A:OnStopStackable"), 0);
  Drop("C");
  Frames(2);
  EXPECT_EQ(StackLog::Count("C:OnStartStackable"), 2);
  EXPECT_EQ(Stacked(), "ABC");
}

TEST_F(StackYardTest, FloodFollowsTwentyContactPointsPerBody) {
  // Twelve small animals side by side on the deck: 24 contact points on the boat.
  std::vector<Object*> row;
  for (int i = 0; i < 12; ++i) {
    Object* o = world().Instantiate("StackAnimal", {0.25f + 0.5f * static_cast<float>(i), -1.8f, 0}, Quat::identity());
    ASSERT_NE(o, nullptr);
    o->GetComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
    row.push_back(o);
  }
  Frames(40);
  ContactPoint2D contacts[40];
  EXPECT_EQ(Obj("Boat")->GetComponent<Rigidbody2D>()->GetContacts(contacts, 40), 24);
  int stacked = 0;
  for (Object* o : row) stacked += o->GetComponent<StackableUpdater>()->ImStacked;
  EXPECT_EQ(stacked, 10) << "the points beyond the first twenty are not followed";
  EXPECT_TRUE(row.front()->GetComponent<StackableUpdater>()->ImStacked);
  EXPECT_FALSE(row.back()->GetComponent<StackableUpdater>()->ImStacked);
}

TEST_F(StackYardTest, AnimalMadeAfterStartIsFloodedAndResetEveryFrame) {
  Object* late = world().Instantiate("StackAnimal", {3, -1.5f, 0}, Quat::identity());
  ASSERT_NE(late, nullptr);
  Frames(30);
  EXPECT_TRUE(late->GetComponent<StackableUpdater>()->ImStacked);
  late->transform().SetPosition({-6, -3.5f, 0});
  Frames(30);
  EXPECT_FALSE(late->GetComponent<StackableUpdater>()->ImStacked) << "not left stacked by an old flood";
}

struct TargetCase {
  const char* name;
  bool inDebug;
  int inDebugAnimals;
  int onDeck;  // how many of A, B, C stand on the deck
  bool finale;
  bool textActive;
};

TEST_F(StackYardTest, TargetFollowsDebugMode) {
  const std::vector<TargetCase> cases = {
      {"debug, two needed, two stacked", true, 2, 2, true, true},
      {"debug, two needed, one stacked", true, 2, 1, false, true},
      {"debug without a number needs all", true, 0, 2, false, true},
      {"debug without a number, all stacked", true, 0, 3, true, true},
      {"shipping level, two of three", false, 2, 2, false, false},
      {"shipping level, all three", false, 2, 3, true, false},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    counter->InDebug = c.inDebug;
    counter->InDebugAnimals = c.inDebugAnimals;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < c.onDeck; ++i) Place(names[i], {1.5f + 1.5f * static_cast<float>(i), -1.5f});
    Frames(150);
    EXPECT_EQ(Messages(), c.finale ? 1 : 0);
    Object* text = world().FindIncludingInactive("TextStacked");
    EXPECT_EQ(text->activeSelf(), c.textActive);
    if (c.inDebug) {
      EXPECT_EQ(text->GetComponent<TextMesh>()->text, std::to_string(c.onDeck));
    }
    TearDown();
  }
}

TEST_F(StackYardTest, MessageComesSecToWaitAfterTheStackIsCompleteWithItsOwnObject) {
  Pile();
  int complete = -1;
  for (int i = 0; i < 200 && Messages() == 0; ++i) {
    Frames(1);
    if (complete < 0 && counter->CountStacked() == 3) complete = Time::frameCount;
  }
  ASSERT_EQ(Messages(), 1);
  const int sent = StackLog::FrameOf("Finale:OnAllAnimalsStacked(Finale)");
  EXPECT_NEAR(sent - complete, 60, 2) << "one second of 1/60 s frames";
}

TEST_F(StackYardTest, LiftingDuringTheWaitCancelsAndRestackingWaitsAfterThePendingCheck) {
  Pile();
  while (!counter->waiting()) Frames(1);
  const int waitStart = Time::frameCount;
  Frames(20);
  Lift("C");  // a finger takes the top animal off during the wait
  Frames(10);
  Drop("C");  // ... and puts it back before the wait is over
  Frames(45);
  EXPECT_EQ(Messages(), 0) << "the first wait saw the stack broken";
  while (Messages() == 0 && Time::frameCount < waitStart + 300) Frames(1);
  ASSERT_EQ(Messages(), 1);
  const int sent = StackLog::FrameOf("Finale:OnAllAnimalsStacked(Finale)");
  EXPECT_GE(sent - waitStart, 118) << "a new full wait began only after the pending one ran";
  EXPECT_LE(sent - waitStart, 124);
}

TEST_F(StackYardTest, MessageIsNeverSentTwice) {
  Pile();
  Frames(120);
  ASSERT_EQ(Messages(), 1);
  for (int round = 0; round < 3; ++round) {
    Lift("C");
    Frames(10);
    Drop("C");
    Frames(150);
  }
  Place("C", {-6, -3.5f});
  Frames(30);
  Pile();
  Frames(150);
  EXPECT_EQ(Messages(), 1);
  EXPECT_TRUE(counter->finished());
}

TEST_F(StackYardTest, MissingTextIsAWarningAndCountingGoesOn) {
  world().DestroyImmediate(Obj("TextStacked"));
  counter->InDebug = true;
  counter->InDebugAnimals = 3;
  LogCapture log;
  Pile();
  Frames(120);
  EXPECT_TRUE(log.Contains("no \"TextStacked\""));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(Messages(), 1);
}

TEST_F(StackYardTest, MissingFinaleReceiverIsALoggedError) {
  world().Destroy(Obj("Finale")->GetComponent<StackLog>());
  LogCapture log;
  Pile();
  Frames(120);
  EXPECT_TRUE(log.Contains("\"OnAllAnimalsStacked\" has no receiver on \"Finale\""));
  EXPECT_TRUE(counter->finished());
}

TEST_F(StackYardTest, HigherAnimalsAreDrawnInFront) {
  // One animal without a renderer takes no number.
  Object* bare = world().CreateObject("Bare");
  bare->AddComponent<StackableUpdater>();
  bare->transform().SetPosition({-8, -10, 0});
  Place("A", {3, 0.5f});
  Place("B", {3, -1.5f});
  Place("C", {3, -0.5f});
  Frames(40);
  auto order = [](const char* n) { return Obj(n)->GetComponent<Drawable>()->sortingOrder; };
  EXPECT_EQ(order("B"), 1);
  EXPECT_EQ(order("C"), 2);
  EXPECT_EQ(order("A"), 3) << "the highest in front";
  // The order follows the heights as they change.
  Place("A", {-6, -3.5f});
  Frames(20);
  EXPECT_EQ(order("A"), 1);
  EXPECT_EQ(order("B"), 2);
  EXPECT_EQ(order("C"), 3);
}

TEST_F(StackYardTest, SkeletonFiguresAreOrderedLikeSprites) {
  // C is drawn by its skeleton alone.
  world().Destroy(Obj("C")->GetComponent<Drawable>());
  LogCapture quiet;  // a figure without skeleton data says so; its drawing order is still kept
  auto* figure = Obj("C")->AddComponent<SkeletonAnimation>();
  Frames(1);
  ASSERT_EQ(Obj("C")->GetComponent<Drawable>(), nullptr);
  Pile();
  Frames(40);
  EXPECT_EQ(Obj("A")->GetComponent<Drawable>()->sortingOrder, 1);
  EXPECT_EQ(Obj("B")->GetComponent<Drawable>()->sortingOrder, 2);
  EXPECT_EQ(figure->sortingOrder, 3);
}

}  // namespace
