// The drag driver on hand-built scenes: set-up warnings, steering, and drags that end oddly.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "support/drag_log.h"
#include "support/world_fixture.h"

using namespace engine;
using testing_support::DragLog;
using zoravel::DragRigidBody2D;

namespace {

class DragDriverTest : public testing_support::WorldTest {
 protected:
  // The asset set is a parameter so that a derived fixture can run the same scene without the drag
  // body template.
  explicit DragDriverTest(std::string assets = testing_support::GameAssets()) : WorldTest(std::move(assets)) {}
  void SetUp() override {
    WorldTest::SetUp();
    // The recorded lines are shared by all tests in the process, so those of the test before have
    // to go.
    DragLog::Lines().clear();
    // Without gravity a crate stays where it was put until a finger pulls it, and fingers can aim
    // at fixed points.
    Physics2D::SetGravity({0, 0});
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    driver = cam->AddComponent<DragRigidBody2D>();
    // Messages sent to the driver's own object are recorded as well, under the name "Main Camera".
    cam->AddComponent<DragLog>();
  }
  // A draggable 1x1 crate at a world point (72 pixels per unit, (0, 0) at the screen centre).
  Object* Crate(const std::string& name, Vec2 at, bool body = true, int layer = 8) {
    // With body false the crate has a collider but nothing to pull. Layer 8 is one the driver
    // accepts, while layer 0 is not.
    Object* o = world().CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition({at.x, at.y, 0});
    if (body) o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>();
    o->AddComponent<DragLog>();
    return o;
  }
  // The inverse of the camera's view: 720 pixels over 10 units is 72 a unit, so world (3, 0) is
  // pixel (856, 360). Inside the fixture this name hides engine's Screen, which therefore has to
  // be written with its namespace.
  static Vec2 Screen(Vec2 world) { return {640 + 72 * world.x, 360 + 72 * world.y}; }
  // Counts the drag objects still alive, so a test can tell that a finished drag leaves none
  // behind. Destroyed objects may still be in the list and are skipped.
  static int Clones() {
    int n = 0;
    for (auto& o : World::Get().objects()) n += o && !o->destroyed() && o->name == "DragBodyTemplate(Clone)";
    return n;
  }
  DragRigidBody2D* driver = nullptr;
};

TEST_F(DragDriverTest, ZeroDampingWarnsAndBecomesOne) {
  LogCapture log;
  driver->dragDamping = 0;
  // The damping is checked during the first frame, so the test sets it before that. It divides the
  // steering distance, which is why zero cannot be kept.
  Frames(1);
  EXPECT_TRUE(log.Contains("Drag damping is set to 0! This is unsupported behavior. Setting dragDamping to 1..."));
  EXPECT_EQ(driver->dragDamping, 1);
}

TEST_F(DragDriverTest, NegativeDampingIsKeptWithAWarning) {
  LogCapture log;
  driver->dragDamping = -2;
  Frames(1);
  EXPECT_TRUE(log.Contains("dragDamping is negative"));
  // Only zero is replaced; a negative value gets its warning and stays in use.
  EXPECT_EQ(driver->dragDamping, -2);
}

TEST_F(DragDriverTest, OnlyBodiesOnDraggableLayersAreGrabbed) {
  Crate("Fixed", {-3, 0}, false);
  Crate("Background", {0, 0}, true, 0);
  Crate("Crate", {3, 0});
  Frames(1);
  Input::FingerDown(0, Screen({-3, 0}));
  Input::FingerDown(1, Screen({0, 0}));
  Input::FingerDown(2, Screen({3, 0}));
  Frames(2);
  ASSERT_EQ(driver->drags.size(), 1u);
  // Drags are keyed by finger id, so the one successful grab is found under 2 and not under 0.
  EXPECT_EQ(driver->drags.at(2).draggedTransform->name, "Crate");
  EXPECT_EQ(DragLog::Lines(), (std::vector<std::string>{"Crate:OnStartDrag", "Crate:OnStartDragPosition"}));
}

TEST_F(DragDriverTest, ReceiverObjectGetsTheDraggedObjectOnTheDriversObject) {
  Crate("Crate", {0, 0});
  Frames(1);
  Input::FingerDown(0, Screen({0, 0}));
  Frames(1);
  Input::FingerUp(0, Screen({0, 0}));
  Frames(1);
  // The object is created after the first drag and still affects the second, so the driver looks
  // for it when a drag starts and not once at set-up.
  world().CreateObject("ReceiverObject");
  Input::FingerDown(1, Screen({0, 0}));
  Frames(1);
  // Without ReceiverObject the camera hears only the stop. With it the camera also gets the start,
  // along with the dragged object, after the crate's own start message and before the position
  // message.
  std::vector<std::string> expect{"Crate:OnStartDrag", "Crate:OnStartDragPosition", "Crate:OnStopDrag",
                                  "Main Camera:OnStopDrag", "Crate:OnStartDrag", "Main Camera:OnStartDrag(Crate)",
                                  "Crate:OnStartDragPosition"};
  EXPECT_EQ(DragLog::Lines(), expect);
}

TEST_F(DragDriverTest, SteeringSpeedIsPixelDistanceOverDamping) {
  Object* crate = Crate("Crate", {0, 0});
  Object* conveyor = world().CreateObject("Conveyor");
  auto* belt = conveyor->AddComponent<Rigidbody2D>();
  // A kinematic body is not pushed by forces, so the belt keeps the velocity it is given.
  belt->bodyType = RigidbodyType2D::Kinematic;
  Frames(1);
  Input::FingerDown(0, Screen({0, 0}));
  Frames(1);
  ASSERT_EQ(driver->drags.size(), 1u);
  Object* dragObject = driver->drags.at(0).dragObject.get();
  ASSERT_NE(dragObject, nullptr);
  EXPECT_EQ(driver->drags.at(0).draggedJoint->connectedBody.get(), crate->GetComponent<Rigidbody2D>());
  Input::FingerMove(0, {740, 360});
  Frames(1);  // the touch is now in its moved phase
  auto* body = dragObject->GetComponent<Rigidbody2D>();
  Vec3 s = Camera::main()->WorldToScreenPoint(dragObject->transform().position());
  // Makes sure that the drag object is still more than 40 pixels behind the finger, so the speed
  // checked below is over 4 and a driver that does nothing would fail.
  ASSERT_LT(s.x, 700);
  // Called by hand so that the velocity is read before a physics step can change it. With the drag
  // object at pixel 650 it would be (740 - 650) / 10 = 9.
  driver->FixedUpdate();
  EXPECT_NEAR(body->velocity().x, (740 - s.x) / 10, 1e-3f);
  EXPECT_NEAR(body->velocity().y, 0, 1e-3f);
  // A moving floor under everything: its velocity is added.
  belt->SetVelocity({0, 2});
  driver->relativeToRigidbody = belt;
  driver->FixedUpdate();
  EXPECT_NEAR(body->velocity().y, 2, 1e-3f);
  // A minimised window has no size: nothing is steered by it.
  engine::Screen::SetSize(0, 0);
  driver->FixedUpdate();
  // The floor's velocity of 2 is left out too, as the belt is still set.
  EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
}

TEST_F(DragDriverTest, CancelledTouchEndsTheDrag) {
  Crate("Crate", {0, 0});
  Frames(1);
  Input::FingerDown(4, Screen({0, 0}));
  Frames(2);
  ASSERT_EQ(driver->drags.size(), 1u);
  // A cancelled touch has to take the same way out as a lifted finger: one stop message to each
  // side, the record removed and the drag object destroyed.
  Input::FingerCancel(4);
  Frames(2);
  EXPECT_TRUE(driver->drags.empty());
  EXPECT_EQ(DragLog::Count("Crate:OnStopDrag"), 1);
  EXPECT_EQ(DragLog::Count("Main Camera:OnStopDrag"), 1);
  EXPECT_EQ(Clones(), 0);
}

TEST_F(DragDriverTest, BrokenJointEndsCleanlyWithoutADragObjectLeft) {
  Crate("Crate", {0, 0})->GetComponent<Rigidbody2D>()->SetMass(20);
  Frames(1);
  Input::FingerDown(0, Screen({0, 0}));
  Frames(1);
  ASSERT_EQ(driver->drags.size(), 1u);
  // A limit this low lets the first real pull on the heavy crate break the joint.
  driver->drags.at(0).draggedJoint->breakForce = 0.001f;
  Input::FingerMove(0, Screen({3, 0}));
  Frames(10);
  // The record outlives its joint until the finger is lifted; the handle to the joint just becomes
  // empty.
  EXPECT_FALSE(driver->drags.at(0).draggedJoint.get());  // broke
  Input::FingerMove(0, Screen({4, 0}));
  Frames(10);  // steering a record without a joint does nothing
  Input::FingerUp(0, Screen({4, 0}));
  Frames(2);
  EXPECT_TRUE(driver->drags.empty());
  EXPECT_EQ(Clones(), 0);
  EXPECT_EQ(DragLog::Count("Crate:OnStopDrag"), 1);
  EXPECT_EQ(DragLog::Count("Main Camera:OnStopDrag"), 1);
}

TEST_F(DragDriverTest, DraggedObjectDestroyedMidDragStillEnds) {
  Object* crate = Crate("Crate", {0, 0});
  Frames(1);
  Input::FingerDown(0, Screen({0, 0}));
  Frames(2);
  world().Destroy(crate);
  Input::FingerMove(0, Screen({1, 1}));
  Frames(5);
  Input::FingerUp(0, Screen({1, 1}));
  Frames(2);
  EXPECT_TRUE(driver->drags.empty());
  // The crate is gone and cannot receive its message, but the camera still has to hear that the
  // drag ended.
  EXPECT_EQ(DragLog::Count("Crate:OnStopDrag"), 0);
  EXPECT_EQ(DragLog::Count("Main Camera:OnStopDrag"), 1);
  EXPECT_EQ(Clones(), 0);
}

TEST_F(DragDriverTest, FingerHeldStillSnapsThePinToTheBodysOrigin) {
  Object* crate = Crate("Crate", {0, 0});
  // Wide enough that the grip at (0.8, 0.3) lies on the crate, which now reaches 1 to either side
  // and 0.5 up and down.
  crate->GetComponent<BoxCollider2D>()->size = {2, 1};
  Frames(1);
  Input::FingerDown(0, Screen({0.8f, 0.3f}));  // off-centre
  Frames(1);
  ASSERT_EQ(driver->drags.size(), 1u);
  EXPECT_NEAR(driver->drags.at(0).localPickOffset.x, 0.8f, 1e-4f);
  EXPECT_NEAR(driver->drags.at(0).draggedJoint->connectedAnchor.x, 0.8f, 1e-4f);
  Frames(240);
  // The anchor starts at the grip and moves to the body's own origin while the finger rests, which
  // draws the crate's centre under the finger.
  EXPECT_LT(driver->drags.at(0).draggedJoint->connectedAnchor.Length(), 1e-3f);
  // The body's origin now sits at the pin, under the finger.
  EXPECT_NEAR(crate->transform().position().x, 0.8f, 0.05f);
  EXPECT_NEAR(crate->transform().position().y, 0.3f, 0.05f);
}

TEST_F(DragDriverTest, BodyGrabbedOffCentreSwingsUnderThePin) {
  Physics2D::SetGravity({0, -9.81f});
  // Keeps the anchor at the grip; otherwise the bar would be drawn to its centre and have no lever
  // to swing on.
  driver->snapToCenter = false;
  Object* bar = Crate("Bar", {0, 0});
  bar->GetComponent<BoxCollider2D>()->size = {2, 0.5f};
  // Both drags take energy out of the swing, so the bar hangs still within the 300 frames.
  bar->GetComponent<Rigidbody2D>()->angularDrag = 2;
  bar->GetComponent<Rigidbody2D>()->linearDrag = 2;
  Frames(1);
  Vec2 grip = Screen({0.8f, 0});
  Input::FingerDown(0, grip);
  Frames(1);
  bar->transform().SetPosition({0, 0, 0});  // it fell a little before the pin held
  Frames(300);
  // Hanging from the pinned point: the centre straight below it, the pin at the finger.
  Vec3 c = bar->transform().position();
  EXPECT_NEAR(c.x, 0.8f, 0.1f);
  // The pin is at (0.8, 0) and the centre 0.8 away from it along the bar, so hanging straight down
  // puts the centre at (0.8, -0.8).
  EXPECT_NEAR(c.y, -0.8f, 0.1f);
  EXPECT_NEAR(driver->drags.at(0).draggedJoint->connectedAnchor.x, 0.8f, 1e-4f);
}

class DragDriverWithoutTemplateTest : public DragDriverTest {
 protected:
  // These assets have no drag body template, and the driver needs one for each drag.
  DragDriverWithoutTemplateTest() : DragDriverTest(testing_support::FixtureAssets()) {}
};

TEST_F(DragDriverWithoutTemplateTest, NothingCanBeDragged) {
  LogCapture log;
  Crate("Crate", {0, 0});
  Frames(1);
  EXPECT_TRUE(log.Contains("\"DragBodyTemplate\" is missing"));
  Input::FingerDown(0, Screen({0, 0}));
  Frames(3);
  EXPECT_TRUE(driver->drags.empty());
  EXPECT_TRUE(DragLog::Lines().empty());
  // The missing template is worth a message but not an error, even when a finger then touches a
  // crate.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
