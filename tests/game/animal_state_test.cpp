// The state of the animals that choose their own animations: waiting, carried, let go, under water,
// the idle variations and the finale's freeze.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/content_lint.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/animals/animal_parts.h"
#include "game/animals/animal_state.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/loadable_objects.h"
#include "support/world_fixture.h"

namespace animal_state_test {

// Writes down the messages an animal sends to its own object, with the game time.
class AnimalMessages : public engine::Component {
 public:
  struct Line {
    std::string what;
    double time;
  };
  // One list for all instances and all tests of the program, so it outlives the world of each test
  // and the fixture has to empty it in SetUp.
  static std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& l : Lines()) out.push_back(l.what);
    return out;
  }
  // Entries look like "Lion:OnTimedAnimation", so messages of several animals stay apart in the
  // one list.
  void Write(const std::string& what) { Lines().push_back({object().name + ":" + what, engine::Time::time}); }
  void OnGoingUnderWater() { Write("OnGoingUnderWater"); }
  void OnLeavingUnderWater() { Write("OnLeavingUnderWater"); }
  void OnTimedAnimation() { Write("OnTimedAnimation"); }
};

// Counts the solid contacts that begin and end on its object.
class ContactCount : public engine::Component {
 public:
  int enters = 0, exits = 0;
  void OnCollisionEnter2D(const engine::Collision2D&) override { ++enters; }
  void OnCollisionExit2D(const engine::Collision2D&) override { ++exits; }
};

ZV_COMPONENT(ContactCount) {}

// The three handlers are plain methods, so they are registered by name for SendMessage to find.
// ContactCount needs no such entries because it overrides the engine's own contact callbacks.
ZV_COMPONENT(AnimalMessages) {
  t.method("OnGoingUnderWater", &AnimalMessages::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &AnimalMessages::OnLeavingUnderWater);
  t.method("OnTimedAnimation", &AnimalMessages::OnTimedAnimation);
}

}  // namespace animal_state_test

namespace {

using animal_state_test::AnimalMessages;
using animal_state_test::ContactCount;
using engine::Vec3;
using zoravel::AnimalParts;
using zoravel::AnimalState;
using zoravel::GameState;
using zoravel::GameStateManager;
using zoravel::LoadablePositionalObject;
using zoravel::ObjectSituation;

class AnimalStateTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AnimalMessages::Lines().clear();
    ASSERT_TRUE(world().LoadSceneNow("AnimalsAtSea"));
    lion = world().Find("Lion");
    ASSERT_NE(lion, nullptr);
    lion->AddComponent<AnimalMessages>();
    state = lion->GetComponent<AnimalState>();
    skeleton = lion->GetComponent<engine::SkeletonAnimation>();
    body = lion->GetComponent<engine::Rigidbody2D>();
    collider = lion->GetComponent<engine::Collider2D>();
    // The first frame puts the animal into its waiting state and looks up its eyes; the offset
    // below relies on both.
    Frames(1);
    // Measured at the waiting size of 0.9. After a pick-up the animal grows and its eyes sit
    // slightly further from its origin, so tests that carry it use heights well away from the sea
    // line.
    eyesOffset = state->eyes.get()->transform().position().y - lion->transform().position().y;
  }
  std::string Playing() const { return skeleton->CurrentAnimation(0); }
  // Puts the (kinematic) animal so that its eyes are at world height y.
  void EyesAt(float y) {
    Vec3 p = lion->transform().position();
    lion->transform().SetPosition({p.x, y - eyesOffset, p.z});
  }

  engine::Object* lion = nullptr;
  AnimalState* state = nullptr;
  engine::SkeletonAnimation* skeleton = nullptr;
  engine::Rigidbody2D* body = nullptr;
  engine::Collider2D* collider = nullptr;
  float eyesOffset = 0;
};

// Lint runs over all the content, but problems that mention none of these four names are left to
// other tests.
TEST_F(AnimalStateTest, TheSeaSceneAndTheAnimalTemplatesLintClean) {
  for (const std::string& p : engine::LintContent())
    for (const char* mine : {"AnimalsAtSea", "SavannaCritter", "DinoCritter", "Bubbles"})
      EXPECT_EQ(p.find(mine), std::string::npos) << p;
}

TEST_F(AnimalStateTest, AWaitingAnimalIsStillSmallerBehindAndSwings) {
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(collider->isTrigger);
  EXPECT_EQ(skeleton->sortingOrder, 0);
  EXPECT_EQ(Playing(), "swing");
  EXPECT_EQ(state->currentAnimation, "swing");
  EXPECT_EQ(state->nextAnimation, "swing blink");
  // expectedScale holds the full size to grow back to on pick-up, while the transform itself shows
  // the reduced 0.9.
  EXPECT_EQ(state->expectedScale, (Vec3{1, 1, 1}));
  EXPECT_NEAR(lion->transform().localScale().x, 0.9f, 1e-6);
  ASSERT_NE(state->eyes.get(), nullptr);
  EXPECT_EQ(state->eyes.get()->name, "Eyes") << "found below a child of the animal";
  const Vec3 before = lion->transform().position();
  Frames(60);
  EXPECT_EQ(lion->transform().position(), before) << "a waiting animal does not fall";
}

TEST_F(AnimalStateTest, AnAnimalOfAReopenedPictureWaitsAtItsSavedPlace) {
  auto saved = std::make_shared<GameState>();
  ObjectSituation at;
  at.position = {3, 1, 0};
  at.rotation = engine::Quat::identity();
  // Saved positions are looked up by object name, so the key has to match "Lion".
  saved->positions.Set("Lion", at);
  GameStateManager::Instance().currentGameState = saved;
  lion->AddComponent<LoadablePositionalObject>();
  Frames(2);  // restored 0.01 s after the marker was made
  // The manager is a singleton that outlives this test; a state left in it would be restored into
  // later ones.
  GameStateManager::Instance().currentGameState.reset();
  EXPECT_EQ(lion->transform().position(), (Vec3{3, 1, 0}));
  EXPECT_FALSE(state->isDragging) << "no finger carries it";
  EXPECT_EQ(Playing(), "swing");
  EXPECT_EQ(state->currentAnimation, "swing");
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(collider->isTrigger);
  EXPECT_NEAR(lion->transform().localScale().x, 0.9f, 1e-6) << "waiting size";
  // Two seconds is longer than the 1.4 s after which a picked-up animal goes over to its loop, so
  // a restore that counted as a pick-up would show as "fly" here.
  Frames(120);
  EXPECT_EQ(Playing(), "swing") << "and it never starts flying";
  EXPECT_EQ(lion->transform().position(), (Vec3{3, 1, 0}));
}

TEST_F(AnimalStateTest, TheWaitingSizeSubtractsAnAbsoluteAmountFromEachAxis) {
  struct Case {
    Vec3 scale;
    float percentage;
    Vec3 waiting;
  };
  // The amount taken off is 1 minus the percentage, whatever the scale: 2 becomes 1.9 rather than
  // 1.8. A mirrored axis grows in size, from -1 to -1.1, and a percentage of 1 changes nothing.
  const Case cases[] = {
      {{1, 1, 1}, 0.9f, {0.9f, 0.9f, 0.9f}},
      {{2, 2, 2}, 0.9f, {1.9f, 1.9f, 1.9f}},
      {{-1, 1, 1}, 0.9f, {-1.1f, 0.9f, 0.9f}},
      {{1, 1, 1}, 1.0f, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    engine::Object* o = world().CreateObject("Giraffe");
    o->transform().SetLocalScale(c.scale);
    o->AddComponent<engine::Rigidbody2D>();
    o->AddComponent<engine::BoxCollider2D>();
    auto* s = o->AddComponent<AnimalState>();
    // Has to be set before the first frame, when the waiting size is applied.
    s->initialPercentage = c.percentage;
    Frames(1);
    const Vec3 got = o->transform().localScale();
    EXPECT_NEAR(got.x, c.waiting.x, 1e-5) << c.scale.x;
    EXPECT_NEAR(got.y, c.waiting.y, 1e-5) << c.scale.y;
    EXPECT_NEAR(got.z, c.waiting.z, 1e-5) << c.scale.z;
    EXPECT_EQ(s->expectedScale, c.scale);
    world().DestroyImmediate(o);
  }
}

TEST_F(AnimalStateTest, PickUpMakesItDynamicSolidFullSizeHappyThenFlying) {
  // SendMessage runs the handler at once, so everything down to the first Frames call is checked
  // before any frame has passed.
  lion->SendMessage("OnStartDrag");
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(collider->isTrigger);
  EXPECT_EQ(skeleton->sortingOrder, 1);
  EXPECT_TRUE(state->isDragging);
  EXPECT_TRUE(AnimalState::IsDragging(*lion));
  // The happy animation plays straight away, but the fields already name the flying loop that
  // follows it 1.4 s later.
  EXPECT_EQ(Playing(), "happy");
  EXPECT_EQ(state->currentAnimation, "fly");
  EXPECT_EQ(state->nextAnimation, "fly blink");

  Frames(1);
  // Each frame halves what is left: from 0.9 to 0.95, then 0.975. After 21 frames the rest is far
  // below the tolerance.
  EXPECT_NEAR(lion->transform().localScale().x, 0.95f, 1e-4) << "half the way to full size each frame";
  Frames(20);
  EXPECT_NEAR(lion->transform().localScale().x, 1.0f, 1e-4);
  EXPECT_NEAR(lion->transform().localScale().y, 1.0f, 1e-4);
  EXPECT_EQ(Playing(), "happy");
  Frames(70);  // 1.52 s after the pick-up
  EXPECT_EQ(Playing(), "fly");
}

TEST_F(AnimalStateTest, ACarriedAnimalTurnsUprightFivePercentAFrame) {
  lion->SendMessage("OnStartDrag");
  body->SetBodyType(engine::RigidbodyType2D::Kinematic);  // held still, as a finger would
  lion->transform().SetRotation(engine::Quat::FromZ(40));
  Frames(1);
  // Five percent of the angle goes each frame, so 40 degrees become 38. After 121 frames about
  // 0.08 are left, just under the limit of 0.1 below.
  EXPECT_NEAR(lion->transform().rotation().ZDegrees(), 38, 0.05);
  Frames(120);
  EXPECT_LT(lion->transform().rotation().ZDegrees(), 0.1f);
  lion->SendMessage("OnStopDrag");
  // Tilted after the release, so the angle can stay only if a free animal is no longer turned
  // upright.
  lion->transform().SetRotation(engine::Quat::FromZ(40));
  Frames(5);
  EXPECT_NEAR(lion->transform().rotation().ZDegrees(), 40, 0.05) << "a free animal is left as it lies";
}

TEST_F(AnimalStateTest, AReleaseWithinTheHappyTimeSwingsAndTheLateReplayKeepsSwinging) {
  lion->SendMessage("OnStartDrag");
  Frames(30);
  lion->SendMessage("OnStopDrag");
  EXPECT_FALSE(state->isDragging);
  EXPECT_EQ(Playing(), "swing");
  EXPECT_EQ(state->currentAnimation, "swing");
  EXPECT_EQ(state->nextAnimation, "swing blink");
  // With the 30 frames before the release this makes 1.5 s. The replay set up by the pick-up still
  // happens after a release; it plays whatever currentAnimation names at that moment, so the
  // release has to change that field too.
  Frames(60);  // past the 1.4 s of the pick-up
  EXPECT_EQ(Playing(), "swing") << "RunAnimation replays the current loop, which is swing now";
  EXPECT_FALSE(body->isKinematic()) << "waiting is never entered again";
}

TEST_F(AnimalStateTest, ReleaseGlidesTheCameraToRestHeightKeepingXAndZ) {
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  cam->transform().SetPosition({4, 2.5f, -10});
  lion->SendMessage("OnStartDrag");
  Frames(2);
  lion->SendMessage("OnStopDrag");
  // 0.75 s into the glide the height must lie strictly between start and rest, which rules out a
  // jump. Fifty frames later, about 1.6 s after the release, it must have arrived.
  Frames(45);
  const Vec3 mid = cam->transform().position();
  EXPECT_GT(mid.y, 0.01f);
  EXPECT_LT(mid.y, 2.49f);
  Frames(50);
  EXPECT_NEAR(cam->transform().position().y, 0, 1e-4);
  EXPECT_FLOAT_EQ(cam->transform().position().x, 4);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
}

TEST_F(AnimalStateTest, IdleVariationsComeEveryFourToSixSecondsOverTheLoop) {
  std::vector<double> times;
  int sawVariation = 0, backToLoop = 0;
  // Minus one means no variation seen yet, so the frames before the first one are not counted as a
  // return to the loop.
  int sinceVariation = -1;
  for (int i = 0; i < 60 * 30; ++i) {
    const size_t before = AnimalMessages::Lines().size();
    Frames(1);
    if (AnimalMessages::Lines().size() > before) {
      sinceVariation = 0;
      sawVariation += Playing() == "swing blink";
    } else if (sinceVariation >= 0 && ++sinceVariation == 40) {
      // Looked at once per variation, 40 frames or 0.67 s after its message, when the 0.5 s
      // variation is over and the next one, at least 4 s after the last, is still far off.
      backToLoop += Playing() == "swing";  // the variation lasts 0.5 s
    }
  }
  for (const auto& l : AnimalMessages::Lines())
    if (l.what == "Lion:OnTimedAnimation") times.push_back(l.time);
  ASSERT_GE(times.size(), 4u);
  // With gaps of 4 to about 6 s, 30 s hold at least four variations and at most seven, so eight
  // leaves some slack.
  ASSERT_LE(times.size(), 8u);
  EXPECT_GE(times[0], 4.0);
  EXPECT_LE(times[0], 6.0 + 2.0 / 60);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 4.0 - 1e-6) << i;
    EXPECT_LE(times[i] - times[i - 1], 6.0 + 2.0 / 60) << i;
  }
  EXPECT_EQ(sawVariation, static_cast<int>(times.size())) << "each message comes with the variation playing";
  // The last variation may come less than 40 frames before the loop ends, too late for its return
  // to be seen.
  EXPECT_GE(backToLoop, static_cast<int>(times.size()) - 1) << "the loop comes back after each variation";
}

TEST_F(AnimalStateTest, EyesAtTheSeaLineCountAsAbove) {
  EyesAt(AnimalParts::kSeaLine);
  Frames(3);
  EXPECT_FALSE(state->isUnderwater);
  EXPECT_TRUE(AnimalMessages::Lines().empty());
  // Being under starts strictly below the line: level with it the animal is still above, a
  // hundredth lower it is under.
  EyesAt(AnimalParts::kSeaLine - 0.01f);
  Frames(1);
  EXPECT_TRUE(state->isUnderwater);
}

TEST_F(AnimalStateTest, CrossingsSendOneMessageEachAndANoFrameDipSendsNothing) {
  struct Case {
    std::string name;
    std::vector<float> eyesPerFrame;  // the eyes' height before each frame
    std::vector<std::string> messages;
  };
  const float under = -3.5f, above = -2.0f;
  const std::vector<Case> cases = {
      {"under and back between two frames", {above, above}, {}},
      {"under for one frame, then back", {under, above}, {"Lion:OnGoingUnderWater", "Lion:OnLeavingUnderWater"}},
      {"under for many frames", {under, under, under - 1, under}, {"Lion:OnGoingUnderWater"}},
      {"under, up, under", {under, above, under},
       {"Lion:OnGoingUnderWater", "Lion:OnLeavingUnderWater", "Lion:OnGoingUnderWater"}},
  };
  for (const Case& c : cases) {
    EyesAt(above);
    Frames(1);
    // Emptied after the frame above water, so a message for leaving the water that belongs to the
    // previous row is not counted. The whole table takes about a quarter of a second, too short
    // for an idle variation to add its own message.
    AnimalMessages::Lines().clear();
    // Put under and lifted again by the loop below before any frame runs. The eyes are compared
    // with the sea line once per frame, so such a dip goes unnoticed.
    if (c.name == "under and back between two frames") EyesAt(under);  // and back before anyone looks
    for (float y : c.eyesPerFrame) {
      EyesAt(y);
      Frames(1);
    }
    EXPECT_EQ(AnimalMessages::Names(), c.messages) << c.name;
  }
}

TEST_F(AnimalStateTest, UnderWaterTheLoopAndTheVariationAreUnderwaterAndComeBackAfter) {
  EyesAt(-4);
  Frames(1);
  EXPECT_EQ(Playing(), "underwater");
  EXPECT_EQ(state->currentAnimation, "underwater");
  EXPECT_EQ(state->nextAnimation, "underwater");
  // The pair in use before the dive is kept in the previous fields, and coming up copies it back.
  // Both current names are "underwater" meanwhile, so an idle variation does not break the look.
  EXPECT_EQ(state->previousCurrentAnimation, "swing");
  EXPECT_EQ(state->previousNextAnimation, "swing blink");
  EyesAt(0);
  Frames(1);
  EXPECT_EQ(Playing(), "swing");
  EXPECT_EQ(state->currentAnimation, "swing");
  EXPECT_EQ(state->nextAnimation, "swing blink");
}

TEST_F(AnimalStateTest, PickUpUnderWaterThenTheWayUpRestoresWhatWasSavedGoingUnder) {
  EyesAt(-4);
  Frames(1);
  // The pick-up replaces the current pair but leaves the saved one alone. Coming up therefore
  // brings back "swing" from before the dive, and the "fly" set here is lost although the animal
  // is still carried.
  lion->SendMessage("OnStartDrag");
  body->SetBodyType(engine::RigidbodyType2D::Kinematic);  // held in the water
  EXPECT_EQ(Playing(), "happy");
  EXPECT_EQ(state->currentAnimation, "fly");
  Frames(3);
  EXPECT_TRUE(state->isUnderwater);
  EyesAt(0);
  Frames(1);
  EXPECT_EQ(state->currentAnimation, "swing") << "the animation saved when it went under";
  EXPECT_EQ(Playing(), "swing");
}

TEST_F(AnimalStateTest, AReleaseUnderWaterSwingsAtOnce) {
  lion->SendMessage("OnStartDrag");
  body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  EyesAt(-4);
  Frames(1);
  EXPECT_EQ(Playing(), "underwater");
  // The release sets "swing" without looking at the water. Since the underwater loop starts on a
  // crossing and not on being under, nothing switches it back until the animal comes up and dives
  // again.
  lion->SendMessage("OnStopDrag");
  body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  EXPECT_EQ(Playing(), "swing");
  Frames(2);
  EXPECT_EQ(Playing(), "swing") << "still under: no second OnGoingUnderWater";
  EXPECT_EQ(AnimalMessages::Names(), std::vector<std::string>{"Lion:OnGoingUnderWater"});
}

TEST_F(AnimalStateTest, TheFinaleChangesTheAnimationAndFreezesEvenACarriedAnimal) {
  lion->SendMessage("OnStartDrag");
  Frames(5);
  // Given both speed and spin, so that the zeros checked below come from the freeze and not from
  // an animal at rest.
  body->SetVelocity({3, 4});
  body->SetAngularVelocity(90);
  state->ChangeAnimation("happy", "happy");
  state->DisableDrag();
  EXPECT_EQ(Playing(), "happy");
  EXPECT_EQ(state->currentAnimation, "happy");
  EXPECT_EQ(state->nextAnimation, "happy");
  EXPECT_EQ(lion->layer, 0);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(skeleton->sortingOrder, 0);
  EXPECT_EQ(body->velocity(), (engine::Vec2{0, 0}));
  EXPECT_EQ(body->angularVelocity(), 0);
  const Vec3 at = lion->transform().position();
  lion->SendMessage("OnStopDrag");  // the finger lifts after the freeze
  // Sets "happy" again after the late release, so this test does not settle what a release by
  // itself would play on a frozen animal.
  state->ChangeAnimation("happy", "happy");
  // Seven seconds cover the late replay of the pick-up and at least one idle variation, whose
  // longest wait is about 6 s.
  Frames(60 * 7);
  EXPECT_EQ(lion->transform().position(), at) << "frozen where it was";
  EXPECT_EQ(Playing(), "happy") << "the idle variation is happy too";
  for (const auto& l : AnimalMessages::Lines()) EXPECT_NE(l.what, "Lion:OnGoingUnderWater");

  state->EnableDrag();
  // Enabling reverses the freeze: layer 8 instead of 0, a dynamic body and the front sorting
  // order.
  EXPECT_EQ(lion->layer, 8);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_EQ(skeleton->sortingOrder, 1);
}

TEST_F(AnimalStateTest, FreezingAnAnimalStandingOnAnotherKeepsTheirContactWithoutAnExit) {
  engine::Object* zebra = world().Find("Zebra");
  auto* zebraState = zebra->GetComponent<AnimalState>();
  // The zebra stands on the boat, the lion on the zebra.
  zebra->transform().SetPosition({0, -3, 0});
  lion->transform().SetPosition({0, -1.8f, 0});
  // Starting and stopping a drag turns a waiting animal into a free, solid one without any finger.
  // This is done for both, or the lion would not fall and the zebra would be a trigger that it
  // passes through.
  lion->SendMessage("OnStartDrag");
  lion->SendMessage("OnStopDrag");
  zebra->SendMessage("OnStartDrag");
  zebra->SendMessage("OnStopDrag");
  auto* count = lion->AddComponent<ContactCount>();
  Frames(120);
  ASSERT_GE(count->enters, 1);
  // Taken after two seconds of settling, since a landing may bounce and begin or end contacts
  // before the animals rest.
  const int exitsBefore = count->exits;
  const int entersBefore = count->enters;
  zebraState->ChangeAnimation("happy", "happy");
  zebraState->DisableDrag();
  Frames(60);
  EXPECT_EQ(count->exits, exitsBefore) << "a body-type switch is not a contact that ends";
  EXPECT_EQ(count->enters, entersBefore);
  engine::ContactPoint2D points[8];
  EXPECT_GE(body->GetContacts(points, 8), 1) << "the lion still stands on the frozen zebra";
}

TEST_F(AnimalStateTest, AnAnimalWithoutItsPartsIsLoggedAndNeverCrashes) {
  engine::LogCapture log;
  engine::Object* o = world().CreateObject("Hippo");
  auto* s = o->AddComponent<AnimalState>();
  Frames(2);
  EXPECT_TRUE(log.Contains("AnimalState on Hippo: no skeleton animation, rigid body, collider on the object"));
  o->SendMessage("OnStartDrag");
  Frames(100);
  o->SendMessage("OnStopDrag");
  s->ChangeAnimation("happy", "happy");
  s->DisableDrag();
  s->EnableDrag();
  // Longer than the longest idle wait of about 6 s, and the 100 frames above are longer than the
  // 1.4 s after a pick-up, so both delayed steps run without a skeleton.
  Frames(400);
  EXPECT_EQ(o->layer, 8);
  EXPECT_EQ(s->eyes.get(), nullptr);
  EXPECT_FALSE(s->isUnderwater) << "no eyes, never under water";
}

TEST_F(AnimalStateTest, AnUnknownAnimationNameIsWarnedAndKeepsWhatPlays) {
  engine::LogCapture log;
  state->ChangeAnimation("dance", "dance blink");
  EXPECT_EQ(Playing(), "swing");
  EXPECT_GE(log.Count(engine::LogLevel::Warning), 1);
  // Long enough for an idle variation to fall due with the equally unknown "dance blink", which
  // must not stop the swing either.
  Frames(60 * 7);
  EXPECT_EQ(Playing(), "swing");
}

}  // namespace

namespace {

// The drag driver and the animal together: a finger on a waiting animal (a trigger) picks it up,
// carries it, and lets it go.
class AnimalDragTest : public testing_support::WorldTest {};

TEST_F(AnimalDragTest, AFingerPicksUpAWaitingAnimalCarriesItAndLetsItGo) {
  ASSERT_TRUE(world().LoadSceneNow("AnimalsAtSea"));
  engine::Object* cam = world().Find("Main Camera");
  auto* driver = cam->AddComponent<zoravel::DragRigidBody2D>();
  engine::Object* lion = world().Find("Lion");
  auto* state = lion->GetComponent<AnimalState>();
  auto* skeleton = lion->GetComponent<engine::SkeletonAnimation>();
  Frames(2);
  driver->dragTemplate.name = "AnimalDragBody";  // the fixtures keep the game's drag object out
  ASSERT_TRUE(lion->GetComponent<engine::Rigidbody2D>()->isKinematic());
  // World to screen for a 1280 by 720 window centred on the origin, 72 pixels to the unit: world
  // (1, 0) becomes (712, 360).
  auto screen = [](engine::Vec2 w) { return engine::Vec2{640 + 72 * w.x, 360 + 72 * w.y}; };
  const engine::Vec3 start = lion->transform().position();
  engine::Input::FingerDown(0, screen({start.x, start.y}));
  Frames(1);
  EXPECT_TRUE(state->isDragging) << "the waiting animal's trigger collider can be grabbed";
  EXPECT_EQ(skeleton->CurrentAnimation(0), "happy");
  // Thirty steps of 0.05 lead the finger 1.5 units right and up within half a second. The check
  // below asks for 0.5 units, leaving room for the body to trail behind the finger.
  for (int i = 1; i <= 30; ++i) {
    engine::Input::FingerMove(0, screen({start.x + 0.05f * static_cast<float>(i), start.y + 0.05f * static_cast<float>(i)}));
    Frames(1);
  }
  EXPECT_GT(lion->transform().position().x, start.x + 0.5f) << "carried along by the finger";
  EXPECT_NEAR(lion->transform().localScale().x, 1, 1e-3) << "full size while carried";
  // Lifted where the last move ended, so the release itself adds no further movement.
  engine::Input::FingerUp(0, screen({start.x + 1.5f, start.y + 1.5f}));
  Frames(1);
  EXPECT_FALSE(state->isDragging);
  EXPECT_EQ(skeleton->CurrentAnimation(0), "swing");
}

}  // namespace
