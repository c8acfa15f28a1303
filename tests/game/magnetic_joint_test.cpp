// Magnetic joints between stacked animals under every combination of the developer flags, on the
// stack yard (a kinematic boat box, box animals, real physics).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/storage/key_value_store.h"
#include "game/app/preferences.h"
#include "game/app/tweak_list.h"
#include "game/common/animal_state_hooks.h"
#include "game/drag/magnetic_joint.h"
#include "support/stack_yard.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::AnimalStateHooks;
using zoravel::MagneticJoint;
using zoravel::Preferences;
using zoravel::TweakList;

namespace {

// Drops animals with real physics and checks which joints and markers their MagneticJoint
// components hold before, during and after a drag. A test writes the developer flags, places
// animals by name, runs frames until contacts have formed, then sends "OnStopDrag" to bind or
// "OnStartDrag" to free. Flags are set before the frames run, because under some of them joints or
// markers appear on contact, without a release. The flags and the animal-state hook are global
// rather than part of the fixture, so tests set what they depend on.
class MagneticJointTest : public testing_support::WorldTest {
 protected:
  MagneticJointTest() : WorldTest(testing_support::StackYardAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    // The hook is static and outlives a test, so a "carried" answer installed by one table row
    // would otherwise reach the next.
    AnimalStateHooks::isDragging = nullptr;  // the yard's animals answer no hooks
    ASSERT_TRUE(world().LoadSceneNow("StackYard"));
  }
  static Object* Obj(const std::string& name) { return world().Find(name); }
  static MagneticJoint* Mag(const std::string& name) { return Obj(name)->GetComponent<MagneticJoint>(); }
  // Clears rotation and velocity as well as moving the object, so a fall starts upright and at
  // rest even if the body was already moving. A kinematic body stays where it is put; nothing here
  // turns it dynamic again.
  static void Place(const std::string& name, Vec2 at, bool kinematic = false) {
    Object* o = Obj(name);
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetRotation(Quat::identity());
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetVelocity({0, 0});
    if (kinematic) rb->SetBodyType(RigidbodyType2D::Kinematic);
  }
  // Skips empty slots and objects already marked destroyed, which may still sit in the world's
  // list; the whole condition adds 0 or 1.
  static int Count(const std::string& name) {
    int n = 0;
    for (auto& o : world().objects()) n += o && !o->destroyed() && o->name == name;
    return n;
  }
  // Counts joint components by their type on the object itself, independently of what
  // MagneticJoint reports through JointCount().
  template <class J>
  static int JointsOf(const std::string& name) {
    return static_cast<int>(Obj(name)->GetComponents<J>().size());
  }
};

// One row: the flags to set, then what B must hold on contact and after its release. In these rows
// joints form on contact only with the master switch and cade on and only-if-dragging off; markers
// need the master switch and show, plus a carried B when only-if-dragging is on.
struct JointCase {
  const char* name;
  bool enabled, onlyIfDragging, show, cade, relative;
  bool bCarried;          // the hook answers "carried" for B (no hook at all otherwise)
  int jointsAtContact;    // B's joints once it has landed on A
  int markersAtContact;   // B's markers then
  int jointsAfterRelease; // after "OnStopDrag"
  // Kind of joint expected after release: friction if true, fixed if false. It stays false where
  // nothing binds, even with relative set.
  bool friction;
};

TEST_F(MagneticJointTest, FlagsDecideWhatBindsAndWhatShows) {
  const std::vector<JointCase> cases = {
      {"default flags", false, false, false, false, false, false, 0, 0, 0, false},
      {"every flag but the master switch", false, true, true, true, true, false, 0, 0, 0, false},
      {"master switch", true, false, false, false, false, false, 0, 0, 1, false},
      {"relative joints", true, false, false, false, true, false, 0, 0, 1, true},
      {"joint cade, no animal state", true, false, false, true, false, false, 1, 0, 1, false},
      {"joint cade with relative joints", true, false, false, true, true, false, 1, 0, 1, true},
      {"cade and only-if-dragging, not carried", true, true, false, true, false, false, 0, 0, 1, false},
      {"cade and only-if-dragging, carried", true, true, false, true, false, true, 0, 0, 1, false},
      {"markers", true, false, true, false, false, false, 0, 2, 1, false},
      {"markers only if dragging, not carried", true, true, true, false, false, false, 0, 0, 1, false},
      {"markers only if dragging, carried", true, true, true, false, false, true, 0, 2, 1, false},
  };
  for (const JointCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row reloads the yard, so no joint, marker or hook from the row before is left; the
    // TearDown() at the end of the loop body closes it.
    SetUp();
    // All five flags are written in every row, so none keeps the value an earlier row gave it.
    Preferences::SetBool(TweakList::magJointsEnabled, c.enabled);
    Preferences::SetBool(TweakList::magJointsOnlyIfDragging, c.onlyIfDragging);
    Preferences::SetBool(TweakList::showMagJoints, c.show);
    Preferences::SetBool(TweakList::jointCade, c.cade);
    Preferences::SetBool(TweakList::relativeJoint, c.relative);
    if (c.bCarried) AnimalStateHooks::isDragging = [](const Object& o) { return o.name == "B"; };
    Place("A", {3, -1.5f});
    // Stacked centres rest 1.0 apart, so B starts 0.2 above its resting height of -0.5 and the
    // contact begins during the run.
    Place("B", {3, -0.3f});  // falls onto A
    Frames(40);
    MagneticJoint* b = Mag("B");
    EXPECT_EQ(b->JointCount(), c.jointsAtContact);
    EXPECT_EQ(b->IsBoundTo(*Obj("A")), c.jointsAtContact > 0);
    EXPECT_EQ(static_cast<int>(b->visibleJoints.size()), c.markersAtContact);
    Obj("B")->SendMessage("OnStopDrag");
    Frames(30);
    EXPECT_EQ(b->JointCount(), c.jointsAfterRelease);
    // One of these two counts must equal the total and the other must be zero, which also catches
    // a joint of the wrong kind made beside the right one.
    EXPECT_EQ(JointsOf<FrictionJoint2D>("B"), c.friction ? c.jointsAfterRelease : 0);
    EXPECT_EQ(JointsOf<FixedJoint2D>("B"), c.friction ? 0 : c.jointsAfterRelease);
    if (c.jointsAfterRelease > 0) {
      EXPECT_TRUE(b->IsBoundTo(*Obj("A")));
      // Asking for the base type finds either kind. B has a single joint in the rows that get
      // here, so there is no doubt which one is returned.
      auto* j = Obj("B")->GetComponent<Joint2D>();
      EXPECT_NE(j->joint(), nullptr) << "made in the physics world";
      EXPECT_TRUE(j->enableCollision);
      if (auto* f = dynamic_cast<FixedJoint2D*>(j)) {
        EXPECT_EQ(f->dampingRatio, 1000);
      }
      if (auto* f = dynamic_cast<FrictionJoint2D*>(j)) {
        EXPECT_EQ(f->maxForce, 500000);
        EXPECT_EQ(f->maxTorque, 500000);
      }
      // Held where they stood: the joint does not pull the two centres together.
      EXPECT_NEAR(Obj("B")->transform().position().y - Obj("A")->transform().position().y, 1.0f, 0.05f);
    }
    // A pick-up frees everything whatever the flags.
    Obj("B")->SendMessage("OnStartDrag");
    Frames(1);
    EXPECT_EQ(b->JointCount(), 0);
    // The message went to B alone, so a joint that A owns must be released from B's side too.
    EXPECT_FALSE(Mag("A")->IsBoundTo(*Obj("B")));
    TearDown();
  }
}

TEST_F(MagneticJointTest, PickingUpTheMiddleFreesItBothWays) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Place("A", {3, -1.5f});
  Place("B", {3, -0.5f});
  Place("C", {3, 0.5f});
  Frames(40);
  // A release creates joints on the released animal only, so all three need the message before the
  // bindings run both ways.
  for (const char* n : {"A", "B", "C"}) Obj(n)->SendMessage("OnStopDrag");
  Frames(1);
  EXPECT_TRUE(Mag("A")->IsBoundTo(*Obj("Boat")));
  EXPECT_TRUE(Mag("A")->IsBoundTo(*Obj("B")));
  EXPECT_TRUE(Mag("B")->IsBoundTo(*Obj("A")));
  EXPECT_TRUE(Mag("B")->IsBoundTo(*Obj("C")));
  EXPECT_TRUE(Mag("C")->IsBoundTo(*Obj("B")));
  // A holds two (boat and B), B two (A and C) and C one (B): 2 + 2 + 1 = 5.
  EXPECT_EQ(Mag("A")->JointCount() + Mag("B")->JointCount() + Mag("C")->JointCount(), 5);
  // Releasing again binds nothing twice.
  Obj("B")->SendMessage("OnStopDrag");
  EXPECT_EQ(Mag("B")->JointCount(), 2);

  Obj("B")->SendMessage("OnStartDrag");
  Frames(1);
  EXPECT_EQ(Mag("B")->JointCount(), 0);
  EXPECT_TRUE(Mag("A")->IsBoundTo(*Obj("Boat"))) << "the one below stays bound to what else it touches";
  EXPECT_FALSE(Mag("A")->IsBoundTo(*Obj("B")));
  EXPECT_EQ(Mag("C")->JointCount(), 0);
  // Of the five joints, B's two, A's to B and C's to B are gone; the one left in the world is A's
  // to the boat.
  EXPECT_EQ(static_cast<int>(world().FindObjectsOfType<FixedJoint2D>().size()), 1);
}

TEST_F(MagneticJointTest, ReleaseReadsTenContactPoints) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  // A plank on the deck with eight small animals on it: 18 contact points on the plank.
  Place("A", {3, -1.8f});
  // The plank spans x 0.2 to 5.8 and y -2.0 to -1.6. The small boxes, 0.4 wide and 0.6 apart,
  // start 0.01 above it without touching one another.
  Obj("A")->GetComponent<BoxCollider2D>()->size = {5.6f, 0.4f};
  std::vector<Object*> small;
  for (int i = 0; i < 8; ++i) {
    Object* o = world().Instantiate("StackAnimal", {0.6f + 0.6f * static_cast<float>(i), -1.39f, 0}, Quat::identity());
    o->GetComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
    small.push_back(o);
  }
  Frames(40);
  // Room for 40, well above the expected 18, so the buffer cannot cap the count.
  ContactPoint2D contacts[40];
  // Two points with the boat and two with each of eight animals make 18. The joint count below
  // means something only if there are more than ten points to choose from.
  ASSERT_EQ(Obj("A")->GetComponent<Rigidbody2D>()->GetContacts(contacts, 40), 18);
  Obj("A")->SendMessage("OnStopDrag");
  EXPECT_EQ(Mag("A")->JointCount(), 5) << "ten points: the boat's two and four animals' two each";
  EXPECT_TRUE(Mag("A")->IsBoundTo(*Obj("Boat")));
  // Each small one binds back to the plank; picking the plank up reaches only those within its
  // first ten points, the rest keep their joint to it.
  for (Object* o : small) o->SendMessage("OnStopDrag");
  Obj("A")->SendMessage("OnStartDrag");
  Frames(1);
  int stillBound = 0;
  for (Object* o : small) stillBound += o->GetComponent<MagneticJoint>()->IsBoundTo(*Obj("A"));
  // Ten points cover the boat and four animals, so 8 - 4 = 4 keep their joint.
  EXPECT_EQ(stillBound, 4);
  EXPECT_EQ(Mag("A")->JointCount(), 0);
}

// Covers both ways of binding, on contact through cade and on release, and both sides: the tagged
// A may not bind, not even to the boat, and B may not bind to A.
TEST_F(MagneticJointTest, NoFrictionObjectsAreNeverBound) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Preferences::SetBool(TweakList::jointCade, true);
  // Tagged before the frames run, since cade could bind at the first contact.
  Obj("A")->tag = "NoFriction";
  Place("A", {3, -1.5f});
  Place("B", {3, -0.3f});
  Frames(40);
  Obj("A")->SendMessage("OnStopDrag");
  Obj("B")->SendMessage("OnStopDrag");
  EXPECT_EQ(Mag("A")->JointCount(), 0);
  EXPECT_EQ(Mag("B")->JointCount(), 0);
}

// With all three flags on, a real contact would leave a marker and a joint without any release, so
// an overlap wrongly taken for a contact would show up here.
TEST_F(MagneticJointTest, TriggerOverlapsAreNotContacts) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Preferences::SetBool(TweakList::showMagJoints, true);
  Preferences::SetBool(TweakList::jointCade, true);
  Place("A", {-8.2f, 2});  // falls through the sensor
  Object* sensor = world().CreateObject("Sensor");
  sensor->transform().SetPosition({-8.2f, 2, 0});
  sensor->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  auto* box = sensor->AddComponent<BoxCollider2D>();
  // The sensor is centred on A's starting point and reaches down to y = 1, so the two overlap from
  // the start. Once A's centre is below 0.5, its whole body has left the sensor.
  box->size = {2, 2};
  box->isTrigger = true;
  Frames(40);
  EXPECT_LT(Obj("A")->transform().position().y, 0.5f) << "it fell through";
  EXPECT_TRUE(Mag("A")->visibleJoints.empty());
  EXPECT_EQ(Mag("A")->JointCount(), 0);
}

// Unlike the boat, which is kinematic but has a body to bind to, the ground offers a collider
// alone.
TEST_F(MagneticJointTest, StaticSceneryBindsNothing) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Place("A", {-8.2f, -3.5f});  // alone on the ground, which has no body
  Frames(30);
  Obj("A")->SendMessage("OnStopDrag");
  EXPECT_EQ(Mag("A")->JointCount(), 0);
}

TEST_F(MagneticJointTest, DestroyedNeighbourTakesItsJointAlong) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Place("A", {3, -1.5f});
  Place("B", {3, -0.5f});
  Frames(40);
  Obj("B")->SendMessage("OnStopDrag");
  // Only B was released, so this joint belongs to B and has A at its other end.
  ASSERT_EQ(Mag("B")->JointCount(), 1);
  world().Destroy(Obj("A"));
  Frames(3);
  // Capture starts after the neighbour is gone, so the errors counted come from B using its stale
  // joint or contact.
  LogCapture log;
  // Read before any drag message, so the joint must have gone with A and not through a pick-up.
  EXPECT_EQ(Mag("B")->JointCount(), 0);
  Obj("B")->SendMessage("OnStartDrag");
  Obj("B")->SendMessage("OnStopDrag");
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(MagneticJointTest, MarkersGoWhenTheirContactEnds) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Preferences::SetBool(TweakList::showMagJoints, true);
  Place("A", {3, -1.5f});
  Frames(20);
  EXPECT_EQ(Mag("A")->visibleJoints.size(), 2u) << "A on the deck: two contact points";
  Place("B", {3, -0.3f});
  Frames(30);
  EXPECT_EQ(Mag("B")->visibleJoints.size(), 2u);
  EXPECT_EQ(Mag("A")->visibleJoints.size(), 4u) << "both sides of the contact show it";
  for (const auto& v : Mag("B")->visibleJoints) {
    ASSERT_NE(v.joint.get(), nullptr);
    EXPECT_EQ(v.joint->transform().parent(), &Obj("B")->transform());
    EXPECT_EQ(v.otherObject.get(), Obj("A"));
    // The contact lies midway between the centres at -1.5 and -0.5.
    EXPECT_NEAR(v.joint->transform().position().y, -1.0f, 0.05f) << "at the contact point";
  }
  // Taken as a baseline, so markers elsewhere in the yard do not matter.
  const int landed = Count("JointMarker(Clone)");
  // Kinematic, so B hangs there and makes no new contact by falling.
  Place("B", {-6, 3}, true);  // lifted away
  Frames(5);
  EXPECT_TRUE(Mag("B")->visibleJoints.empty());
  EXPECT_EQ(Mag("A")->visibleJoints.size(), 2u);
  // The ended contact had two points, each marked on both animals: 2 x 2 = 4.
  EXPECT_EQ(Count("JointMarker(Clone)"), landed - 4);
  EXPECT_EQ(Mag("A")->JointCount(), 0) << "markers only: nothing was bound";
}

TEST_F(MagneticJointTest, MissingMarkerTemplateIsOneWarning) {
  Preferences::SetBool(TweakList::magJointsEnabled, true);
  Preferences::SetBool(TweakList::showMagJoints, true);
  // Emptied before A touches anything, so its first contact already finds no template.
  Mag("A")->jointProto.name.clear();
  LogCapture log;
  Place("A", {3, -1.5f});
  Place("B", {3, -0.3f});
  Frames(40);
  EXPECT_TRUE(log.Contains("no jointProto"));
  // A has several contact points, on the deck and under B, yet the warning must not repeat for
  // each.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(Mag("A")->visibleJoints.empty());
}

}  // namespace
