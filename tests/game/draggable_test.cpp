// Carried objects held inside the view, their border states, the global lists, and the camera
// followers that read those lists.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/app/global_vars.h"
#include "game/camera/follow_cameras.h"
#include "game/drag/block_drag_events.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/drag/draggable.h"
#include "game/drag/follow_last_dragged_object.h"
#include "game/drag/move_camera_following_dragged_objects.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;
using State = Draggable::State;

namespace {

// Writes down the border hooks its object receives.
class BorderLog : public Component {
 public:
  // One list serves every object and outlives a test, so SetUp empties it.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  void OnTheLeftBorder() { Lines().push_back(object().name + ":left"); }
  void OnTheRightBorder() { Lines().push_back(object().name + ":right"); }
};
// Registers the hooks by name so that messages can find them. Top and bottom have no entry, so an
// empty log for those states does not show whether a message was sent.
ZV_COMPONENT(BorderLog) {
  t.method("OnTheLeftBorder", &BorderLog::OnTheLeftBorder);
  t.method("OnTheRightBorder", &BorderLog::OnTheRightBorder);
}

// A 1280 x 720 screen and a camera of size 5 at the origin: the view is x in [-8.89, 8.89],
// y in [-5, 5].
constexpr float kHalfW = 5.0f * 1280.0f / 720.0f;

class DraggableTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BorderLog::Lines().clear();
    cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  // A 2 x 2 picture that can be carried.
  Draggable* Animal(const std::string& name, Vec2 at, bool mustReturnToSafe = true) {
    // The picture reaches 1 unit to each side of the position: an object at x = 8.89 is half
    // outside, and one at 7.89 just touches the edge.
    Object* o = world().CreateObject(name);
    o->transform().SetPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = "art/red.svg";
    r->size = {2, 2};
    auto* d = o->AddComponent<Draggable>();
    d->mustReturnToSafe = mustReturnToSafe;
    o->AddComponent<BorderLog>();
    return d;
  }
  static float X(Draggable* d) { return d->transform().position().x; }
  static float Y(Draggable* d) { return d->transform().position().y; }
  Object* cam = nullptr;
};

struct PickUpCase {
  const char* what;
  Vec2 at;
  bool mustReturnToSafe;
  State expected;
  std::vector<std::string> hooks;
};

class PickedUpOutside : public DraggableTest, public ::testing::WithParamInterface<PickUpCase> {};

TEST_P(PickedUpOutside, ReportsItsBorderStateAfterTheFrame) {
  const PickUpCase& c = GetParam();
  Draggable* d = Animal("Lion", c.at, c.mustReturnToSafe);
  Frames(1);
  // Stands in for the drag driver: these tests send the drag messages themselves and move the
  // object by hand.
  d->object().SendMessage("OnStartDrag");
  Frames(1);
  EXPECT_EQ(d->state, c.expected) << c.what;
  EXPECT_EQ(BorderLog::Lines(), c.hooks) << c.what;
  // An object belongs in the border list exactly while its state is not Safe.
  EXPECT_EQ(GlobalVars::onBordersObjects.Contains(d), c.expected != State::Safe) << c.what;
  EXPECT_TRUE(GlobalVars::draggedObjects.Contains(d));
  EXPECT_FLOAT_EQ(X(d), c.at.x) << c.what << ": an object sticking out sideways is not clamped";
}

// At a corner both directions are half out, and the vertical one decides. The two cases half out
// on the left differ only in mustReturnToSafe, which holds the report back until the object has
// once been inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickedUpOutside,
    ::testing::Values(
        PickUpCase{"half out on the left, no return needed", {-kHalfW, 0}, false, State::OnLeft,
                   {"Lion:left"}},
        PickUpCase{"half out on the left, must be safe first", {-kHalfW, 0}, true, State::Safe, {}},
        PickUpCase{"half out on the right", {kHalfW, 0}, false, State::OnRight, {"Lion:right"}},
        PickUpCase{"above and left: top wins", {-kHalfW, 5}, false, State::OnTop, {}},
        PickUpCase{"below and right: bottom wins", {kHalfW, -5}, false, State::OnBottom, {}},
        // 0.3 of its 2 units out: under the 0.5 border threshold but not 0.5 inside the view either.
        PickUpCase{"between the thresholds", {-kHalfW + 0.7f, 0}, false, State::Safe, {}}),
    [](const ::testing::TestParamInfo<PickUpCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(DraggableTest, PickedUpOutsideMustBeSafeOnceBeforeReportingAndIsThenHeldInside) {
  Draggable* d = Animal("Lion", {-kHalfW, 0}, true);
  Frames(1);
  d->object().SendMessage("OnStartDrag");
  Frames(3);
  // Safe here means "not reported yet", not "inside": the object is still half out, which is why
  // startedInSafe stays false.
  EXPECT_EQ(d->state, State::Safe);
  EXPECT_FALSE(d->startedInSafe());
  d->transform().SetPosition({0, 0, 0});  // the finger brings it right in
  Frames(1);
  EXPECT_TRUE(d->startedInSafe());
  EXPECT_FALSE(d->isCrossingHorizontalBorder);
  d->transform().SetPosition({-kHalfW, 0, 0});  // and out again: now the view holds it
  Frames(1);
  // The same position was left alone at the pick-up. Once the object has been inside it is
  // clamped, its left side on the view's left side: -8.89 + 1 = -7.89.
  EXPECT_NEAR(X(d), -kHalfW + 1, 1e-4f);
  EXPECT_EQ(d->state, State::Safe);
}

TEST_F(DraggableTest, DraggedToTheRightEdgeStopsThereAndNeverReachesOnRight) {
  Draggable* d = Animal("Lion", {0, 0});
  Frames(1);
  d->object().SendMessage("OnStartDrag");
  // Forty pulls of 0.5 add up to 20 units, while the centre can go only to 7.89, so most frames
  // press against the edge. The state is checked in each of them, as a short slip into OnRight
  // would add the object to the border list.
  for (int i = 0; i < 40; ++i) {
    d->transform().Translate({0.5f, 0, 0});  // the finger pulls on, past the edge
    Frames(1);
    ASSERT_EQ(d->state, State::Safe) << "frame " << i;
  }
  EXPECT_NEAR(X(d) + 1, kHalfW, 1e-4f) << "its right side on the view's right side";
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
  EXPECT_TRUE(BorderLog::Lines().empty());
}

TEST_F(DraggableTest, PickedUpAboveButNotSidewaysIsMovedDownAtTheNextUpdate) {
  Draggable* d = Animal("Lion", {2, 5.5f});
  Frames(1);
  d->object().SendMessage("OnStartDrag");
  // The pick-up message sets this flag at once, before any frame has run. It is false here because
  // x from 1 to 3 lies well inside the view.
  EXPECT_FALSE(d->isCrossingHorizontalBorder);
  Frames(1);
  // The view ends at y = 5 and the object reaches 1 above its centre, so 4 is the highest it may
  // be.
  EXPECT_NEAR(Y(d), 4, 1e-4f);
  EXPECT_FLOAT_EQ(X(d), 2);
}

TEST_F(DraggableTest, ReleaseLeavesTheBorderListAtOnceAndTheStateFollowsNextFrame) {
  Draggable* d = Animal("Lion", {-kHalfW, 0}, false);
  Frames(1);
  d->object().SendMessage("OnStartDrag");
  Frames(1);
  ASSERT_EQ(d->state, State::OnLeft);
  d->object().SendMessage("OnStopDrag");
  // The lists change inside the message itself, so other readers do not have to wait for the next
  // check.
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
  EXPECT_EQ(d->state, State::OnLeft) << "the state returns to Safe only at the next check";
  EXPECT_FALSE(GlobalVars::draggedObjects.Contains(d));
  EXPECT_TRUE(GlobalVars::releasedObjects.Contains(d));
  Frames(1);
  EXPECT_EQ(d->state, State::Safe);
  d->object().SendMessage("OnStartDrag");
  // Carrying an object again takes it off the released list, so it is never in both.
  EXPECT_FALSE(GlobalVars::releasedObjects.Contains(d));
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 1);
  d->object().SendMessage("OnStartDrag");  // a second finger on it: still once in the list
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 1);
  Frames(1);
  EXPECT_EQ(d->state, State::OnLeft) << "carried again, it is classified again";
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 1);
}

TEST_F(DraggableTest, WithoutARendererItsOriginStandsForThePicture) {
  LogCapture log;
  Object* o = world().CreateObject("Stone");
  o->transform().SetPosition({-kHalfW - 1, 0, 0});
  auto* d = o->AddComponent<Draggable>();
  // Otherwise the stone, which starts outside, would stay Safe until it had been brought in.
  d->mustReturnToSafe = false;
  Frames(1);
  o->SendMessage("OnStartDrag");
  Frames(2);
  EXPECT_TRUE(log.Contains("has no renderer"));
  EXPECT_EQ(d->state, State::OnLeft) << "a point counts as out once it is past the edge";
}

// ---- the followers ----

class FollowersTest : public DraggableTest {
 protected:
  // The follower does not move the camera itself: it reads the global lists and sets the target of
  // one component and the flag of the other. The glider sits on an object of its own, so its
  // motion can be measured apart from the camera's, and its z of -3 shows whether depth is left
  // alone.
  void SetUp() override {
    DraggableTest::SetUp();
    follow = cam->AddComponent<DinosaursCameraFollow2D>();
    reset = cam->AddComponent<ResetCameraToCenter>();
    follower = cam->AddComponent<FollowLastDraggedObject>();
    glider = world().CreateObject("Glider");
    glider->AddComponent<MoveCameraFollowingDraggedObjects>();
    glider->transform().SetPosition({0, 0, -3});
  }
  DinosaursCameraFollow2D* follow = nullptr;
  ResetCameraToCenter* reset = nullptr;
  FollowLastDraggedObject* follower = nullptr;
  Object* glider = nullptr;
};

TEST_F(FollowersTest, StartPutsTheCameraAtTheOriginAndEmptiesTheLists) {
  cam->transform().SetPosition({12, 3, -10});
  Draggable* stale = Animal("Stale", {0, 0});
  // The lists are global and could carry entries over from an earlier scene; they are filled by
  // hand to imitate that.
  GlobalVars::releasedObjects.Add(stale);
  GlobalVars::onBordersObjects.Add(stale);
  Frames(1);
  // Only x and y are reset; z keeps its -10, without which the camera would sit in the plane of
  // the pictures.
  EXPECT_EQ(cam->transform().position(), (Vec3{0, 0, -10}));
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
}

TEST_F(FollowersTest, FollowAimsAtTheLastOnABorderAndTheGlideAtTheFirst) {
  Draggable* a = Animal("Zebra", {-kHalfW, 0}, false);
  Draggable* b = Animal("Hippo", {kHalfW, 0}, false);
  Frames(1);
  a->object().SendMessage("OnStartDrag");
  Frames(1);
  // Picked up a frame later so that the order in the border list is certain: Zebra first, Hippo
  // last.
  b->object().SendMessage("OnStartDrag");
  Frames(1);  // Hippo enters its border state after this frame's updates
  ASSERT_EQ(GlobalVars::onBordersObjects.Items(), (std::vector<Draggable*>{a, b}));
  // Read here and not taken as 0, because Zebra has already been on a border for a frame and the
  // glider may have moved. From x = 0 a step would be -0.889.
  const Vec3 before = glider->transform().position();
  Frames(1);
  EXPECT_EQ(follow->target.get(), &b->object());
  EXPECT_TRUE(reset->anAnimalIsDragged);
  const Vec3 after = glider->transform().position();
  EXPECT_NEAR(after.x, before.x + (X(a) - before.x) * 0.1f, 1e-4f) << "a tenth of the way, per frame";
  EXPECT_FLOAT_EQ(after.z, -3);
}

TEST_F(FollowersTest, TheBoatOnABorderMakesTheFollowAimAtItsCameraTarget) {
  Draggable* boat = Animal("Boat", {kHalfW, 0}, false);
  // A child of the boat, so the point that the camera aims at travels with it.
  Object* target = world().CreateObject("BoatCameraTarget", &boat->transform());
  follower->boat = &boat->object();
  follower->mainTarget = target;
  Frames(1);
  boat->object().SendMessage("OnStartDrag");
  // The first frame puts the boat on the border list at its end, and the second lets the follower
  // read it.
  Frames(2);
  EXPECT_EQ(follow->target.get(), target);
}

TEST_F(FollowersTest, TheLastFingerUpClearsTheTargetAndEmptiesTheReleasedAtTheNextUpdate) {
  Draggable* a = Animal("Zebra", {-kHalfW, 0}, false);
  Draggable* b = Animal("Hippo", {kHalfW, 0}, false);
  Frames(1);
  a->object().SendMessage("OnStartDrag");
  b->object().SendMessage("OnStartDrag");
  Frames(2);
  ASSERT_NE(follow->target.get(), nullptr);
  a->object().SendMessage("OnStopDrag");
  Frames(1);
  // The released list is emptied only when nothing is carried any more, so Zebra waits in it for
  // Hippo.
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 1) << "Hippo is still carried";
  // Zebra left the border list on release, which makes Hippo both its last and its only entry.
  EXPECT_EQ(follow->target.get(), &b->object());
  b->object().SendMessage("OnStopDrag");
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 2);
  Frames(1);
  EXPECT_EQ(follow->target.get(), nullptr);
  EXPECT_FALSE(reset->anAnimalIsDragged);
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
}

TEST_F(FollowersTest, ADestroyedObjectLeavesTheListsAndNoFollowerReadsIt) {
  Draggable* a = Animal("Zebra", {-kHalfW, 0}, false);
  Frames(1);
  a->object().SendMessage("OnStartDrag");
  Frames(2);
  ASSERT_EQ(follow->target.get(), &a->object());
  world().Destroy(&a->object());
  Frames(1);  // gone at the end of this frame
  // Taken once the object is gone, so any later change would mean that the glider still follows a
  // list entry that no longer exists.
  const Vec3 glide = glider->transform().position();
  Frames(2);
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
  EXPECT_EQ(follow->target.get(), nullptr);
  EXPECT_EQ(glider->transform().position(), glide);
}

TEST_F(FollowersTest, AnObjectSwitchedOffWhileCarriedCountsAsLetGo) {
  Draggable* a = Animal("Zebra", {-kHalfW, 0}, false);
  Frames(1);
  a->object().SendMessage("OnStartDrag");
  Frames(2);
  ASSERT_EQ(follow->target.get(), &a->object());
  a->object().SetActive(false);  // the release message can no longer reach it
  // Checked before any frame runs: switching the object off has to clean the lists itself.
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
  Frames(1);
  EXPECT_EQ(follow->target.get(), nullptr);
  EXPECT_FALSE(reset->anAnimalIsDragged) << "the camera may return to rest";
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
}

// ---- a scene change under a finger, with the real drag driver ----

class DraggableSceneTest : public testing_support::WorldTest {
 protected:
  // The test loads real scenes, so it needs the game's assets.
  DraggableSceneTest() : WorldTest(testing_support::GameAssets()) {}
};

TEST_F(DraggableSceneTest, LeavingASceneWithAFingerOnABodyLeavesEmptyListsBehind) {
  ASSERT_TRUE(world().LoadSceneNow("FakeLevel1"));
  Object* crate = world().Find("Crate A");
  ASSERT_NE(crate, nullptr);
  // The renderer gives the crate a picture 1 unit wide and high, so its border checks work with an
  // area and not a point.
  auto* r = crate->AddComponent<SpriteRenderer>();
  r->sprite = "art/savana/boat.svg";
  r->size = {1, 1};
  crate->AddComponent<Draggable>();
  Object* cam = world().Find("Main Camera");
  cam->AddComponent<DinosaursCameraFollow2D>();
  cam->AddComponent<ResetCameraToCenter>();
  cam->AddComponent<FollowLastDraggedObject>();
  Frames(2);
  Vec3 s = Camera::main()->WorldToScreenPoint(crate->transform().position());
  Input::FingerDown(0, {s.x, s.y});
  Frames(3);
  // Confirms that the driver really picked the crate up; otherwise the empty lists at the end
  // would prove nothing.
  ASSERT_EQ(GlobalVars::draggedObjects.Count(), 1);
  // The change does not happen inside this call, so the finger is still down and moving while the
  // old scene goes away.
  world().LoadScene("FakeLevel2");
  Input::FingerMove(0, {s.x + 40, s.y + 40});
  Frames(3);
  ASSERT_EQ(world().activeSceneName(), "FakeLevel2");
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::onBordersObjects.Count(), 0);
  // The finger outlives the scene it started in. Moving and lifting it must not put the lost crate
  // back on a list.
  Input::FingerMove(0, {s.x + 80, s.y});
  Frames(2);
  Input::FingerUp(0, {s.x + 80, s.y});
  Frames(2);
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 0);
  EXPECT_EQ(GlobalVars::releasedObjects.Count(), 0);
}

// ---- the drag timer ----

struct ParseCase {
  const char* text;
  float seconds;
};
// GoogleTest finds this by its name and the argument's type, and uses it to show the text and
// number of a failing case.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.seconds; }

class DragTimerParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DragTimerParse, ReadsDecimalNumbersAndCountsAnythingElseAsZero) {
  // The whole text has to be a number, apart from spaces around it: "2s" gives 0 and not 2. "nan"
  // and "inf" count as 0 too, so the timer cannot get stuck on a value that adding never changes.
  EXPECT_FLOAT_EQ(BlockDragEvents::ParseSeconds(GetParam().text), GetParam().seconds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DragTimerParse,
                         ::testing::Values(ParseCase{"0", 0}, ParseCase{"1.5", 1.5f}, ParseCase{" 2.25 ", 2.25f},
                                           ParseCase{"-3", -3}, ParseCase{"1e1", 10}, ParseCase{"", 0},
                                           ParseCase{"abc", 0}, ParseCase{"1,5", 0}, ParseCase{"2s", 0},
                                           ParseCase{"nan", 0}, ParseCase{"inf", 0}));

TEST(DragTimerFormat, WritesAPointWhateverTheUsersLocale) {
  // A copy of the current global locale, put back below so that the tests after this one are not
  // affected.
  std::locale previous;
  try {
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::exception&) {
    // Not installed here; the classic locale still shows the format.
  }
  // The C functions have a locale of their own. If this one is not installed the call changes
  // nothing and returns null, with no exception.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // German writes a decimal comma, so a format that followed the locale would give "1,25", which
  // the parser counts as 0.
  EXPECT_EQ(BlockDragEvents::FormatSeconds(1.25f), "1.25");
  EXPECT_FLOAT_EQ(BlockDragEvents::ParseSeconds("1.25"), 1.25f);
  std::locale::global(previous);
  // Comes last because setting the global C++ locale can change the C one as well.
  std::setlocale(LC_ALL, "C");
}

TEST_F(DraggableTest, DragTimerCountsWhileCarriedAndRestoresTheColour) {
  Object* o = world().CreateObject("Block");
  auto* own = o->AddComponent<SpriteRenderer>();
  // Differs from the drag colour and from plain white, so the check at the end shows that the
  // object's own colour came back.
  own->color = {0.2f, 0.4f, 0.6f, 1};
  Object* label = world().CreateObject("Label");
  auto* text = label->AddComponent<TextMesh>();
  text->text = "idle";
  auto* timer = o->AddComponent<BlockDragEvents>();
  timer->dragColor = {1, 0, 0, 1};
  timer->dragIndicatorRenderer = own;
  timer->dragTimeIndicatorTextMesh = text;
  Frames(1);
  o->SendMessage("OnStartDrag");
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(own->color, (Color{1, 0, 0, 1}));
  Frames(30);
  EXPECT_NEAR(BlockDragEvents::ParseSeconds(text->text), 0.5f, 1e-3f);
  // The label is where the elapsed time is kept: each frame reads it, adds the frame time and
  // writes it back. Unreadable text counts as 0, so the next frame shows 1 / 60, about 0.0167, and
  // the half second is lost.
  text->text = "garbled";
  Frames(1);
  EXPECT_NEAR(BlockDragEvents::ParseSeconds(text->text), 1.0f / 60, 1e-4f);
  o->SendMessage("OnStopDrag");
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(own->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  // After the release the count has to stay at 0 and not merely be set to it once.
  Frames(5);
  EXPECT_EQ(text->text, "0");
}

}  // namespace
