// Scripted multi-finger plays on the fake levels: the drag driver with real scenes and physics.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/registry.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "support/drag_log.h"
#include "support/world_fixture.h"

using namespace engine;
using testing_support::DragLog;
using zoravel::DragRigidBody2D;

namespace {

// Each test opens a level with Open, which hooks a DragLog onto the draggable bodies and the
// camera, then lets Play feed the scripted fingers to the engine one frame at a time. A callback
// looks in at chosen frames, reading the driver's drag records, the bodies' positions and the
// shared log, and the checks after Play judge the end state. The log and the input state outlive a
// single call, so tests clear or slice the log before comparing its lines, and the repeat test
// resets both world and input between runs.
std::string ScenarioPath(const std::string& name) { return std::string(ZORAVEL_TEST_FIXTURES) + "/../scenarios/" + name; }

class DragScenarioTest : public testing_support::WorldTest {
 protected:
  // Uses the game's assets, since Open loads its levels by scene name.
  DragScenarioTest() : WorldTest(testing_support::GameAssets()) {}

  // Must come before Play in a test: it sets driver and empties the log, so counts begin at this
  // scene. An ASSERT that fails in here leaves only this helper, not the test that called it.
  void Open(const std::string& scene) {
    ASSERT_TRUE(world().LoadSceneNow(scene));
    DragLog::Lines().clear();
    // Layer 8 holds the draggable bodies; the camera is added because it is told of each drag's
    // end as well, which lets tests check the order of the two messages.
    for (auto& o : world().objects())
      if (o && (o->layer == 8 || o->name == "Main Camera")) o->AddComponent<DragLog>();
    driver = world().FindObjectOfType<DragRigidBody2D>();
    ASSERT_NE(driver, nullptr);
  }
  // Plays the scenario; `at(frame)` runs after each frame.
  void Play(const std::string& file, const std::function<void(int)>& at = {}) {
    std::string err;
    auto s = Scenario::Load(ScenarioPath(file), err);
    ASSERT_TRUE(s) << err;
    ScenarioPlayer player(std::move(*s));
    while (!player.done()) {
      player.BeforeFrame();
      Frames(1);
      player.AfterFrame();
      // Called after AfterFrame, so the number is the count of frames already played and the
      // callback sees the world as that frame left it. An ASSERT failing inside a callback ends
      // only that call; playing goes on.
      if (at) at(player.framesPlayed());
    }
    EXPECT_EQ(player.errors(), 0);
  }
  static Object* Obj(const std::string& name) { return world().Find(name); }
  static Vec2 Pos(const std::string& name) { return Obj(name)->transform().position().xy(); }
  // Goes through the current main camera, so the result holds only for the scene and screen size
  // in use when it is called.
  static Vec2 ScreenToWorld(Vec2 p) {
    Vec3 w = Camera::main()->ScreenToWorldPoint({p.x, p.y, 0});
    return w.xy();
  }
  static int Clones() {
    int n = 0;
    // Empty entries and objects already marked destroyed are passed over, so a clone counts only
    // while it is live.
    for (auto& o : world().objects()) n += o && !o->destroyed() && o->name == "DragBodyTemplate(Clone)";
    return n;
  }
  DragRigidBody2D* driver = nullptr;
};

TEST_F(DragScenarioTest, TwoFingersDragTwoBodiesAtOnce) {
  Open("FakeLevel1");
  bool checked = false;
  Play("two_fingers_two_bodies.json", [&](int frame) {
    if (frame == 33) {  // both down
      // The records are keyed by finger id, so at(0) is the first finger's drag and at(1) the
      // second's.
      ASSERT_EQ(driver->drags.size(), 2u);
      EXPECT_EQ(driver->drags.at(0).draggedTransform.get(), Obj("Crate A"));
      EXPECT_EQ(driver->drags.at(1).draggedTransform.get(), Obj("Plank"));
      // Each finger pulls its own clone of the template, even when several drags run at once.
      EXPECT_NE(driver->drags.at(0).dragObject.get(), driver->drags.at(1).dragObject.get());
      EXPECT_EQ(Clones(), 2);
    }
    if (frame == 180) {  // held still at their targets for a while
      checked = true;
      Vec2 a = ScreenToWorld({300, 400}), b = ScreenToWorld({1000, 450});
      EXPECT_NEAR(Pos("Crate A").x, a.x, 0.1f);
      EXPECT_NEAR(Pos("Crate A").y, a.y, 0.1f);
      EXPECT_NEAR(Pos("Plank").x, b.x, 0.1f);
      EXPECT_NEAR(Pos("Plank").y, b.y, 0.1f);
    }
  });
  // Without this, a scenario that ended before frame 180 would skip the position checks and still
  // pass.
  EXPECT_TRUE(checked);
  EXPECT_TRUE(driver->drags.empty());
  EXPECT_EQ(Clones(), 0);
  EXPECT_LT(Pos("Crate A").y, -3);  // dropped back to the floor
  EXPECT_EQ(DragLog::Count("Crate A:OnStartDrag"), 1);
  EXPECT_EQ(DragLog::Count("Plank:OnStopDrag"), 1);
  // The camera hears one stop per finger, so two drags give two lines, while each body hears only
  // its own.
  EXPECT_EQ(DragLog::Count("Main Camera:OnStopDrag"), 2);
}

TEST_F(DragScenarioTest, TwoFingersOnOneBodyMakeTwoRecordsAndTheFirstLiftStops) {
  Open("FakeLevel1");
  std::vector<std::string> atFirstLift;
  bool heldByOne = false;
  Play("two_fingers_one_body.json", [&](int frame) {
    if (frame == 33) {
      ASSERT_EQ(driver->drags.size(), 2u);
      EXPECT_EQ(driver->drags.at(0).draggedRigidbody, driver->drags.at(1).draggedRigidbody);
      EXPECT_EQ(driver->drags.at(0).draggedTransform.get(), Obj("Crate B"));
      EXPECT_EQ(DragLog::Count("Crate B:OnStartDrag"), 2);
      EXPECT_EQ(DragLog::Count("Crate B:OnStartDragPosition"), 2);
    }
    if (frame == 136) {  // finger 0 lifted in the frame before
      // A copy, because the log goes on growing until the second finger lifts and the counts below
      // need it as it stood here.
      atFirstLift = DragLog::Lines();
      // Size alone would not tell which finger was left; the record still there must be finger
      // 1's.
      heldByOne = driver->drags.size() == 1 && driver->drags.count(1);
    }
    if (frame == 190) {
      EXPECT_GT(Pos("Crate B").y, -2);  // still held up by the other finger
    }
  });
  EXPECT_TRUE(heldByOne);
  // The first lift already tells the body and the camera that a drag stopped, though the other
  // finger still holds the crate; the second lift brings both counts to 2.
  EXPECT_EQ(std::count(atFirstLift.begin(), atFirstLift.end(), "Crate B:OnStopDrag"), 1);
  EXPECT_EQ(std::count(atFirstLift.begin(), atFirstLift.end(), "Main Camera:OnStopDrag"), 1);
  EXPECT_EQ(DragLog::Count("Crate B:OnStopDrag"), 2);
  EXPECT_EQ(DragLog::Count("Main Camera:OnStopDrag"), 2);
  EXPECT_EQ(Clones(), 0);
}

TEST_F(DragScenarioTest, CircleOverPolygonGrabsThePolygonsBodyAndACircleAloneNothing) {
  Open("FakeLevel1");
  bool sawFingerOne = false;
  int records = 0;
  Play("circle_over_polygon.json", [&](int frame) {
    if (frame >= 33 && frame <= 90) {
      sawFingerOne = sawFingerOne || driver->drags.count(1);
      // The largest number of records seen over frames 33 to 90, so a second drag that came and
      // went between two checks would still show.
      records = std::max(records, int(driver->drags.size()));
    }
    if (frame == 33) {
      ASSERT_EQ(driver->drags.count(0), 1u);
      EXPECT_EQ(driver->drags.at(0).draggedTransform.get(), Obj("Rock"));
      // Finger 1 is on the rock's circle, outside its polygon.
      for (const Touch& t : Input::touches())
        if (t.fingerId == 1) {
          Collider2D* hit = driver->HitTest(t.position);
          // The hit test does find the circle, so the missing drag for finger 1 comes from the
          // driver declining that collider, not from a touch that missed.
          ASSERT_NE(hit, nullptr);
          EXPECT_NE(dynamic_cast<CircleCollider2D*>(hit), nullptr);
          EXPECT_EQ(&hit->object(), Obj("Rock"));
        }
    }
  });
  EXPECT_FALSE(sawFingerOne);  // began on the circle alone: its moves onto the rock change nothing
  EXPECT_EQ(records, 1);
  EXPECT_EQ(DragLog::Count("Rock:OnStartDrag"), 1);
}

TEST_F(DragScenarioTest, StationaryFingerKeepsSteeringUntilTheDragObjectReachesIt) {
  Open("FakeLevel1");
  float lagAtGlideEnd = -1, lagLater = -1;
  // Starts well above the 0.05 limit, at a length of about 1.41, so the test fails if frame 240 is
  // never reached.
  Vec2 finalVelocity{1, 1};
  // Distance in screen pixels from the clone to the finger's resting place at (400, 400), or -1
  // when finger 0 has no drag or its clone is gone. The later check for at least 0 rules out that
  // -1, which would otherwise pass as a lag below 0.5.
  auto lag = [&] {
    Object* d = driver->drags.count(0) ? driver->drags.at(0).dragObject.get() : nullptr;
    if (!d) return -1.0f;
    Vec3 s = Camera::main()->WorldToScreenPoint(d->transform().position());
    return (Vec2{s.x, s.y} - Vec2{400, 400}).Length();
  };
  int moving = -1;
  Play("stationary_finger.json", [&](int frame) {
    if (frame == 63) lagAtGlideEnd = lag();
    if (frame == 240) {
      lagLater = lag();
      finalVelocity = driver->drags.at(0).dragObject->GetComponent<Rigidbody2D>()->velocity();
      moving = Obj("Crate A")->GetComponent<DragLog>()->moving;
      // The pin has slid to the body's origin: the crate hangs from its centre.
      EXPECT_LT(driver->drags.at(0).draggedJoint->connectedAnchor.Length(), 1e-3f);
    }
  });
  // At frame 63 the clone still trails the finger by more than 5 pixels; by frame 240 it must have
  // closed the gap with no further finger movement.
  EXPECT_GT(lagAtGlideEnd, 5);
  EXPECT_GE(lagLater, 0);
  EXPECT_LT(lagLater, 0.5f);
  EXPECT_LT(finalVelocity.Length(), 0.05f);
  EXPECT_EQ(moving, 30);  // one per frame in which the finger moved
  EXPECT_NEAR(Pos("Crate A").y, ScreenToWorld({400, 400}).y, 0.6f);
}

TEST_F(DragScenarioTest, ResumeEndsEveryDragInAscendingFingerOrder) {
  Open("FakeLevel1");
  Play("three_fingers_held.json");
  ASSERT_EQ(driver->drags.size(), 3u);
  // Drops the lines from the drags' start, leaving only what the resume produces.
  DragLog::Lines().clear();
  Input::EndAllFingers();
  world().NotifyApplicationResume();
  // Checked before another frame runs: the resume call itself must end the drags, not the finger
  // ends that come later.
  EXPECT_TRUE(driver->drags.empty());
  // Each body's stop is followed at once by the camera's, so the lines come in pairs, one pair per
  // finger.
  std::vector<std::string> expect{"Plank:OnStopDrag", "Main Camera:OnStopDrag", "Wedge:OnStopDrag",
                                  "Main Camera:OnStopDrag", "Crate A:OnStopDrag", "Main Camera:OnStopDrag"};
  EXPECT_EQ(DragLog::Lines(), expect);
  Frames(3);  // the fingers' ends arrive and find no drag
  EXPECT_EQ(DragLog::Lines().size(), expect.size());
  EXPECT_EQ(Clones(), 0);
}

TEST_F(DragScenarioTest, ScriptedResumeEndsTheDragsLowestFingerFirst) {
  Open("FakeLevel1");
  size_t before = 0;
  Play("resume_with_three_drags.json", [&](int frame) {
    if (frame == 70) {
      EXPECT_EQ(driver->drags.size(), 3u);
      // The log's length while all three drags are held; lines from this index on belong to the
      // resume and whatever follows it.
      before = DragLog::Lines().size();
    }
  });
  EXPECT_TRUE(driver->drags.empty());
  std::vector<std::string> stops;
  for (size_t i = before; i < DragLog::Lines().size(); ++i) stops.push_back(DragLog::Lines()[i]);
  std::vector<std::string> expect{"Plank:OnStopDrag", "Main Camera:OnStopDrag", "Wedge:OnStopDrag",
                                  "Main Camera:OnStopDrag", "Crate A:OnStopDrag", "Main Camera:OnStopDrag"};
  EXPECT_EQ(stops, expect);
  EXPECT_EQ(Clones(), 0);
}

TEST_F(DragScenarioTest, TwoFingersWithFrozenRotationRestoreTheFlagsOnce) {
  Open("FakeLevel2");
  auto* body = Obj("Crate A")->GetComponent<Rigidbody2D>();
  // The level starts the crate with no constraints, so a freeze seen later comes from the drag and
  // the final value has a known start to match.
  ASSERT_EQ(body->constraints, kConstraintsNone);
  RigidbodyConstraints2D afterFirstLift = kConstraintsNone;
  Play("freeze_two_fingers.json", [&](int frame) {
    if (frame == 33) {
      EXPECT_TRUE(body->freezeRotation());
    }
    if (frame == 86) afterFirstLift = body->constraints;
  });
  EXPECT_EQ(afterFirstLift, kFreezeRotation);  // the other finger still holds it
  // If the second finger had saved the flags the first one had already set, its lift would put the
  // freeze back and leave the crate locked; this catches that.
  EXPECT_EQ(body->constraints, kConstraintsNone);
}

// FNV-1a over the rounded poses of every draggable body.
uint64_t PoseHash() {
  uint64_t h = 1469598103934665603ull;
  for (auto& o : World::Get().objects()) {
    if (!o || o->layer != 8) continue;
    char buf[128];
    Vec3 p = o->transform().position();
    // Rounding hides tiny float differences, so x = 1.23441 and 1.23444 both print as 1.234. The
    // sign stays, though: -0.0001 prints as -0.000 and hashes differently from 0.000.
    std::snprintf(buf, sizeof buf, "%s %.3f %.3f %.2f;", o->name.c_str(), double(p.x), double(p.y),
                  double(o->transform().rotation().ZDegrees()));
    // Each byte is mixed into the running value, so the objects' order and names count as well as
    // their poses. The cast to uint8_t keeps bytes above 127 from being sign-extended.
    for (const char* c = buf; *c; ++c) h = (h ^ uint64_t(uint8_t(*c))) * 1099511628211ull;
  }
  return h;
}

TEST_F(DragScenarioTest, SameScenarioTwiceGivesTheSamePositions) {
  uint64_t hashes[2];
  for (uint64_t& h : hashes) {
    // Both resets are needed for equal starts: otherwise the second run could inherit objects or
    // finger state from the first.
    world().Reset();
    Input::Reset();
    Open("FakeLevel1");
    Play("two_fingers_two_bodies.json");
    Frames(60);
    h = PoseHash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  // The comparison above shows that two runs agree; the pinned value also catches a change that
  // shifts both runs alike, such as altered physics, level data or script.
  EXPECT_EQ(hashes[0], 12209286146612759101ull) << "pinned pose hash";
}

}  // namespace
