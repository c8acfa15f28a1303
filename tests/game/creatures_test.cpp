// The shore's creatures and props: mussels that open, close and bubble, the gliding nautilus, the
// crab that freezes and runs home, the wandering prop, the flower that closes when touched, and
// the skeleton prop with its touch animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/animals/animation_handler.h"
#include "game/animals/flower_animation.h"
#include "game/animals/moving_crab.h"
#include "game/animals/moving_rotating.h"
#include "game/animals/mussels.h"
#include "game/animals/nautilus.h"
#include "game/animals/sound_tapping_handler.h"
#include "game/animals/tap_handler.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {

// Shared ground for the creature tests: a world holding just a main camera, empty sound records,
// and helpers that turn world points into touches, run time in 60ths of a second and read back
// animations and sounds. Derived fixtures add one creature each.
class CreaturesTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Touches arrive in screen pixels, so a main camera has to be there to relate them to the
    // world.
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    // Both records are static and would otherwise still hold what earlier tests played.
    AudioBank::ClearFired();
    Audio::ClearPlayed();
  }
  // World to screen for a 1280 x 720 view ten units high, centred on the origin: {4, 0} becomes
  // {928, 360}. It holds while the camera stays at x = y = 0 with that size.
  static Vec2 Screen(Vec2 w) { return {640 + 72 * w.x, 360 + 72 * w.y}; }
  // Rounds to whole frames, so 0.42 s is 25 frames and 0.27 s is 16. Truncating could lose a frame
  // when the product falls just below a whole number.
  static void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
  // The fields are filled in before any frame runs, so the figure starts with them already set.
  static Object* Figure(const std::string& name, const std::string& skeleton, const std::string& animation = "") {
    Object* o = world().CreateObject(name);
    auto* s = o->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = skeleton;
    s->animationName = animation;
    return o;
  }
  // Reads track 0. The object must have a SkeletonAnimation, as the result of GetComponent is used
  // unchecked.
  static std::string Playing(Object* o) { return o->GetComponent<SkeletonAnimation>()->CurrentAnimation(0); }
  // Counts exact matches since SetUp cleared the record, so the totals in a test add up over all
  // its touches.
  static int Fired(const std::string& name) {
    int n = 0;
    for (const std::string& f : AudioBank::fired()) n += f == name;
    return n;
  }
  // The clips played by objects of this name, in playing order. Objects sharing a name are not
  // told apart.
  static std::vector<std::string> Clips(const std::string& origin) {
    std::vector<std::string> out;
    for (const auto& p : Audio::played())
      if (p.origin == origin) out.push_back(p.clip);
    return out;
  }
};

// ---------------- mussels ----------------

class MusselTest : public CreaturesTest {
 protected:
  // A tappable mussel at the origin: a 2 x 2 collider on the layer "Mussel", the fixture figure and
  // three distinct clips.
  MusselState* Mussel(const std::string& name = "Mussel", Vec2 at = {0, 0}) {
    Object* o = Figure(name, "skeletons/shore_mussel.json");
    o->transform().SetPosition({at.x, at.y, 0});
    o->layer = Project::Get().LayerFromName("Mussel");
    o->AddComponent<BoxCollider2D>()->size = {2, 2};
    o->AddComponent<AudioSource>();
    auto* m = o->AddComponent<MusselState>();
    // Three different clips let a test tell from Clips() which of the sounds was played.
    m->OpenSound = "tone_a.wav";
    m->CloseSound = "tone_b.wav";
    m->BubbleSound = "tone_c.wav";
    return m;
  }
  // One frame runs while the finger is down and none after it lifts, so checks right after Tap see
  // the mussel one frame into its move.
  void Tap(Vec2 at = {0, 0}, int finger = 0) {
    Input::FingerDown(finger, Screen(at));
    Frames(1);
    Input::FingerUp(finger, Screen(at));
  }
};

TEST_F(MusselTest, ItStartsOpeningOrClosingAndSettlesAfterPointEightSeconds) {
  MusselState* m = Mussel();
  Frames(1);
  EXPECT_EQ(m->status, zoravel::Mussel::kMoving);
  // The first direction is drawn at random, so either is accepted here and the later expectations
  // follow from it.
  const std::string first = Playing(&m->object());
  EXPECT_TRUE(first == "open" || first == "close") << first;
  // 1 + 42 frames are about 0.72 s, still inside the 0.8 s move; the next 12 bring it to about
  // 0.92 s, past it.
  Seconds(0.7f);
  EXPECT_EQ(m->status, zoravel::Mussel::kMoving);
  Seconds(0.2f);
  EXPECT_EQ(m->status, first == "open" ? zoravel::Mussel::kOpen : zoravel::Mussel::kClosed);
  EXPECT_EQ(Playing(&m->object()), first == "open" ? "swing" : "rest");
  auto* bubbles = m->object().GetComponentInChildren<ParticleSystem>(true);
  ASSERT_NE(bubbles, nullptr);
  // The name shows the bubbles are a copy made from the "Bubbles" template. Their place below is
  // local, so it moves with the mussel.
  EXPECT_EQ(bubbles->object().name, "Bubbles(Clone)");
  EXPECT_EQ(bubbles->transform().localPosition(), (Vec3{2.4f, 1.1f, 0}));
}

TEST_F(MusselTest, ATapOpensAClosedOneAndClosesAnOpenOneWithBubblesLater) {
  MusselState* m = Mussel();
  Seconds(1.2f);  // settled, and the bubbles of the copy's own start are over
  auto* bubbles = m->bubbles.get();
  ASSERT_NE(bubbles, nullptr);
  ASSERT_FALSE(bubbles->isPlaying());
  // Two taps go through both ways whichever way it started.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each round starts from an empty record, so Clips() holds this tap's sounds alone.
    Audio::ClearPlayed();
    const bool wasClosed = m->status == zoravel::Mussel::kClosed;
    Tap();
    EXPECT_EQ(m->status, zoravel::Mussel::kMoving);
    if (wasClosed) {
      EXPECT_EQ(Playing(&m->object()), "open");
      EXPECT_EQ(Clips("Mussel"), std::vector<std::string>{"tone_a.wav"});
      // With the frame inside Tap this makes 49 frames, about 0.82 s, just past the move.
      Seconds(0.8f);
      EXPECT_EQ(m->status, zoravel::Mussel::kOpen);
      EXPECT_EQ(Playing(&m->object()), "swing");
      EXPECT_FALSE(bubbles->isPlaying()) << "opening makes no bubbles";
    } else {
      EXPECT_EQ(Playing(&m->object()), "close");
      EXPECT_EQ(Clips("Mussel"), std::vector<std::string>{"tone_b.wav"}) << "the close sound at once";
      // 19 frames after landing are about 0.32 s, before the 0.4 s delay of the bubbles. The 7
      // frames further down make it about 0.43 s, after it, and the last 24 about 0.83 s, when the
      // shell has settled.
      Seconds(0.3f);
      EXPECT_FALSE(bubbles->isPlaying());
      EXPECT_EQ(Clips("Mussel").size(), 1u);
      Seconds(0.12f);
      EXPECT_TRUE(bubbles->isPlaying()) << "bubbles 0.4 s after the tap";
      EXPECT_EQ(Clips("Mussel"), (std::vector<std::string>{"tone_b.wav", "tone_c.wav"}));
      Seconds(0.4f);
      EXPECT_EQ(m->status, zoravel::Mussel::kClosed);
      EXPECT_EQ(Playing(&m->object()), "rest");
    }
    // Gives the bubbles time to stop and the mussel time to settle, since the next round taps it
    // again and a moving one ignores taps.
    Seconds(1.2f);
  }
}

TEST_F(MusselTest, ATapWhileItOpensOrClosesDoesNothing) {
  MusselState* m = Mussel();
  Seconds(1.2f);
  Tap();
  const std::string moving = Playing(&m->object());
  // Clears the first tap's own sound, so an open or close clip found below could come from the
  // second tap alone.
  Audio::ClearPlayed();
  Seconds(0.3f);
  Tap();
  Frames(1);
  // The size is tested first, so the first entry is read only when there is one. The bubble clip
  // is tolerated because it belongs to the first tap.
  EXPECT_TRUE(Audio::played().empty() || Audio::played()[0].clip == "tone_c.wav") << "no open or close sound";
  EXPECT_EQ(Playing(&m->object()), moving);
  // About 0.85 s after the first tap but only 0.53 s after the second: had the second restarted
  // the 0.8 s wait, the mussel would still be moving.
  Seconds(0.5f);
  EXPECT_NE(m->status, zoravel::Mussel::kMoving) << "it settles when the first tap said";
}

TEST_F(MusselTest, OnlyTheFirstLandingFingerOfAFrameCounts) {
  // The colliders reach from -5 to -3 and from 3 to 5, so the finger at {-6, 3} misses both.
  MusselState* left = Mussel("Left", {-4, 0});
  MusselState* right = Mussel("Right", {4, 0});
  Seconds(1.2f);
  const int leftBefore = left->status, rightBefore = right->status;
  Input::FingerDown(0, Screen({-6, 3}));  // on nothing
  Input::FingerDown(1, Screen({4, 0}));   // on the right one
  Frames(1);
  EXPECT_EQ(left->status, leftBefore);
  EXPECT_EQ(right->status, rightBefore) << "the second landing finger is not looked at";
  // Fingers 0 and 1 are still down here. This one is the first to land in its frame, so held
  // fingers do not use up the turn.
  Input::FingerDown(2, Screen({-4, 0}));
  Frames(1);
  EXPECT_EQ(left->status, zoravel::Mussel::kMoving);
  EXPECT_EQ(right->status, rightBefore);
}

TEST_F(MusselTest, AColliderOnAnotherLayerOrAnotherMusselIsNotThisOne) {
  MusselState* m = Mussel();
  MusselState* other = Mussel("Other", {4, 0});
  Seconds(1.2f);
  // The collider still lies under the finger; the layer alone now keeps the tap from counting.
  m->object().layer = 0;  // no longer on the mussels' layer
  const int before = m->status;
  Tap();
  Frames(1);
  EXPECT_EQ(m->status, before);
  // Both had settled before the tap, so kMoving here could only come from it.
  EXPECT_NE(other->status, zoravel::Mussel::kMoving) << "a tap elsewhere leaves the other one alone";
}

TEST_F(MusselTest, ThreeTappableMusselsOutOfFourAndHalfTheAutomaticOnesStartClosed) {
  // A fixed seed gives the same draws on every run, so the bounds below cannot fail by chance.
  Random::Seed(7);
  std::vector<MusselState*> tapped;
  std::vector<MusselAnimated*> automatic;
  // Three units apart with colliders two wide, so no two overlap.
  for (int i = 0; i < 200; ++i) tapped.push_back(Mussel("T" + std::to_string(i), {100.0f + i * 3, 0}));
  for (int i = 0; i < 200; ++i) {
    Object* o = Figure("A" + std::to_string(i), "skeletons/shore_mussel.json");
    automatic.push_back(o->AddComponent<MusselAnimated>());
  }
  Frames(1);
  // After one frame they are all still on the move, so the animation, not the status, tells which
  // way each one started.
  int tappedClosing = 0, automaticClosing = 0;
  for (auto* m : tapped) tappedClosing += Playing(&m->object()) == "close";
  for (auto* m : automatic) automaticClosing += Playing(&m->object()) == "close";
  // Three in four of 200 is 150, allowed from 130 to 170; half is 100, allowed from 76 to 124.
  EXPECT_GT(tappedClosing, 200 * 0.65);
  EXPECT_LT(tappedClosing, 200 * 0.85);
  EXPECT_GT(automaticClosing, 200 * 0.38);
  EXPECT_LT(automaticClosing, 200 * 0.62);
}

TEST_F(MusselTest, AnAutomaticMusselTurnsEveryTwoToEightSecondsAndBubblesAsItCloses) {
  Object* o = Figure("Auto", "skeletons/shore_mussel.json");
  auto* m = o->AddComponent<MusselAnimated>();
  Seconds(1.2f);
  // The settled states in order, starting with the one it first came to rest in.
  std::vector<int> settled{m->status};
  int bubbled = 0;
  float lastChange = 1.2f, longestWait = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    const int before = m->status;
    Frames(1);
    const float now = 1.2f + (frame + 1) / 60.0f;
    // The step from a settled state into kMoving marks the start of a turn. Waits are measured
    // from one such start to the next.
    if (before != zoravel::Mussel::kMoving && m->status == zoravel::Mussel::kMoving) {
      longestWait = std::max(longestWait, now - lastChange);
      lastChange = now;
      if (before == zoravel::Mussel::kOpen) {
        // Looks just past the 0.4 s bubble delay. Those 25 frames run inside this pass, so the
        // counter is moved on by as many to keep `now` and the full minute right.
        Seconds(0.42f);
        frame += 25;
        bubbled += m->bubbles.get() && m->bubbles.get()->isPlaying();
      }
    }
    if (m->status != zoravel::Mussel::kMoving && m->status != settled.back()) settled.push_back(m->status);
  }
  // Turns at most 8 s apart give at least 7 in the minute (7 x 8 = 56), which with the first state
  // makes 8 entries.
  EXPECT_GE(settled.size(), 8u) << "a minute of turns";
  for (size_t i = 1; i < settled.size(); ++i) EXPECT_NE(settled[i], settled[i - 1]);
  // The extra 0.1 s leaves room for waits ending on whole frames.
  EXPECT_LE(longestWait, 8.1f);
  EXPECT_GE(bubbled, 3);
  EXPECT_TRUE(Audio::played().empty()) << "the automatic mussel is silent";
}

TEST_F(MusselTest, TheOpeningSwingPlaysOnceNotLooping) {
  MusselState* m = Mussel();
  auto* figure = m->GetComponent<SkeletonAnimation>();
  Seconds(1.2f);
  // The test needs an opening to watch, and a tap on an open mussel would close it.
  if (m->status == zoravel::Mussel::kOpen) {  // close it first
    Tap();
    Seconds(1.2f);
  }
  int swingRounds = 0;
  // A Complete notice comes at the end of each round, so a looping swing would go on adding to the
  // count. The counter is captured by reference and must outlive every frame run with this
  // subscription.
  figure->Subscribe(m, [&swingRounds](const AnimationNotice& n) {
    if (n.kind == AnimationNotice::Kind::Complete && n.animation == "swing") ++swingRounds;
  });
  Tap();
  Seconds(4);
  EXPECT_EQ(m->status, zoravel::Mussel::kOpen);
  EXPECT_EQ(swingRounds, 1);
}

// A content root without any template or skeleton: the creatures must cope.
class BareCreaturesTest : public CreaturesTest {
 protected:
  // Does the base's set-up by hand instead of calling it, because the world has to start on a
  // nearly empty root.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / "zoravel_bare_creatures";
    std::filesystem::create_directories(root_);
    // The project file alone is copied, so layer names still resolve while no template can be
    // found. Overwriting lets a folder left by an interrupted run be used again.
    std::filesystem::copy_file(testing_support::FixtureAssets() + "/project.json", root_ / "project.json",
                               std::filesystem::copy_options::overwrite_existing);
    // The root must change first, as the project is reloaded from it. The scene cache is then
    // emptied so that templates read under the old root cannot turn up.
    Assets::SetRoot(root_);
    Project::Get().Reload();
    SceneFile::ClearCache();
    World::Get().Reset();
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  void TearDown() override {
    // The base tears down first, while the folder is still there. The error code keeps a failed
    // removal from throwing out of the teardown.
    CreaturesTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
};

TEST_F(BareCreaturesTest, WithoutTheirBubbleTemplatesTheyLogOnceAndGoOnWithoutBubbles) {
  // Must exist before the creatures start, or their messages would be missed. Neither creature has
  // a figure, so this also covers mussels without animations.
  LogCapture log;
  Object* tapped = world().CreateObject("Tapped");
  tapped->layer = Project::Get().LayerFromName("Mussel");
  tapped->AddComponent<BoxCollider2D>()->size = {2, 2};
  auto* m = tapped->AddComponent<MusselState>();
  Object* nautilus = world().CreateObject("Nautilus");
  auto* n = nautilus->AddComponent<NautilusEventsHandler>();
  Seconds(1.2f);
  EXPECT_EQ(tapped->transform().childCount(), 0);
  EXPECT_EQ(nautilus->transform().childCount(), 0);
  EXPECT_EQ(m->bubbles.get(), nullptr);
  EXPECT_EQ(n->bubbles.get(), nullptr);
  int lines = 0;
  // Counts every occurrence by searching again one character further on. About 72 frames have run,
  // so a message repeated each frame would give far more than the two expected.
  for (size_t at = log.Text().find("no template"); at != std::string::npos; at = log.Text().find("no template", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2) << log.Text();
  EXPECT_TRUE(log.Contains("\"Bubbles\""));
  EXPECT_TRUE(log.Contains("\"BubblesNautilus\""));
  // Still tapped open and closed, bubbles or not.
  for (int i = 0; i < 2; ++i) {
    // Two taps take it through both directions, so each must leave a state different from the one
    // before.
    const int before = m->status;
    Input::FingerDown(0, Screen({0, 0}));
    Frames(1);
    Input::FingerUp(0, Screen({0, 0}));
    EXPECT_EQ(m->status, zoravel::Mussel::kMoving);
    Seconds(1.2f);
    EXPECT_NE(m->status, before);
  }
}

// ---------------- nautilus ----------------

TEST_F(CreaturesTest, TheNautilusStartsOnOneSideAndGlidesToTheOther) {
  struct Case {
    bool startsGoingToLeft;
    float startX;
  };
  // The object stands at x = 2 and starts one unit to either side of it: at 3 when it goes left
  // first, at 1 otherwise.
  const Case cases[] = {{true, 3}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startsGoingToLeft);
    Object* o = world().CreateObject("Nautilus");
    o->transform().SetPosition({2, 1, 0});
    auto* n = o->AddComponent<NautilusMoving>();
    n->startsGoingToLeft = c.startsGoingToLeft;
    n->duration = 1;
    Frames(1);
    // The mirror image of the start about x = 2: 4 - 3 = 1 and 4 - 1 = 3.
    const float otherX = 4 - c.startX;
    EXPECT_EQ(n->startingPosition, (Vec3{c.startX, 1, 0}));
    EXPECT_EQ(n->endingPosition, (Vec3{otherX, 1, 0}));
    const float x0 = o->transform().localPosition().x;
    // At 2 units a second one frame covers about 0.03, so the tolerance allows for the glide
    // having already begun.
    EXPECT_NEAR(x0, c.startX, 0.05f);
    Seconds(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 2, 0.05f) << "linear: half way at half time";
    Seconds(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, otherX, 0.05f);
    Seconds(1);
    EXPECT_NEAR(o->transform().localPosition().x, c.startX, 0.05f) << "and back, for ever";
    Seconds(1);
    EXPECT_NEAR(o->transform().localPosition().x, otherX, 0.05f);
    EXPECT_EQ(o->transform().localPosition().y, 1);
    LogCapture log;
    o->SendMessage("OnStartTapping", {}, true);  // taken, not acted on
    // Half a second from the far end puts it back at x = 2 only if the glide kept running between
    // the two messages.
    Seconds(0.5f);
    o->SendMessage("OnStopTapping", {}, true);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_NEAR(o->transform().localPosition().x, 2, 0.05f);
    // Removed at once, so the next case does not share the world with this nautilus.
    world().DestroyImmediate(o);
  }
}

TEST_F(CreaturesTest, TheNautilusBubblesAtItsSqueezeEvent) {
  struct Case {
    std::string squeezeEventName;
    bool bubbles;
  };
  // The last two names match no event of the swim, so the bubbles must stay still for them.
  const Case cases[] = {{"squeeze", true}, {"", false}, {"no_such_event", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.squeezeEventName);
    Object* o = Figure("Nautilus", "skeletons/shore_nautilus.json", "swim");
    auto* h = o->AddComponent<NautilusEventsHandler>();
    h->squeezeEventName = c.squeezeEventName;
    Frames(1);
    ParticleSystem* ps = h->bubbles.get();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->transform().localPosition(), (Vec3{0.7f, -0.5f, 0}));
    // The checks fall about 0.42 s and 0.62 s into the swim, on either side of the event.
    Seconds(0.4f);
    EXPECT_FALSE(ps->isPlaying());
    Seconds(0.2f);
    EXPECT_EQ(ps->isPlaying(), c.bubbles) << "the event comes half way through the swim";
    world().DestroyImmediate(o);
  }
}

// ---------------- crab ----------------

class CrabTest : public CreaturesTest {
 protected:
  // Walks between x = 1 and x = 3 in one second each way and runs home in half a second. With no y
  // offset, x alone tells where it is.
  MovingCrab* Crab() {
    Object* o = world().CreateObject("Crab");
    o->transform().SetPosition({1, 1, 0});
    auto* c = o->AddComponent<MovingCrab>();
    c->x_offset = 2;
    c->y_offset = 0;
    c->duration = 1;
    c->runAwayduration = 0.5f;
    return c;
  }
  static float X(Component* c) { return c->transform().localPosition().x; }
};

TEST_F(CrabTest, ItWalksToTheOtherPlaceAndBackForEver) {
  MovingCrab* c = Crab();
  Frames(1);
  EXPECT_EQ(c->otherPosition, (Vec3{3, 1, 0}));
  Seconds(1);
  EXPECT_NEAR(X(c), 3, 0.05f);
  Seconds(1);
  EXPECT_NEAR(X(c), 1, 0.05f);
  Seconds(1);
  EXPECT_NEAR(X(c), 3, 0.05f);
}

TEST_F(CrabTest, ATouchFreezesItAndTheReleaseSendsItHomeThenWalking) {
  MovingCrab* c = Crab();
  Frames(1);
  Seconds(0.5f);
  c->object().SendMessage("OnStartTapping");
  // Read before another frame runs, so it is the very place where the message stopped the crab.
  const float frozen = X(c);
  EXPECT_GT(frozen, 1.5f);
  Seconds(1);
  EXPECT_FLOAT_EQ(X(c), frozen);
  c->object().SendMessage("OnStopTapping");
  // Half of the run home: it has left the place where it froze and not yet reached x = 1.
  Seconds(0.25f);
  EXPECT_LT(X(c), frozen);
  EXPECT_GT(X(c), 1);
  // 15 + 16 frames are about 0.52 s, just past the 0.5 s run.
  Seconds(0.27f);
  EXPECT_NEAR(X(c), 1, 0.05f) << "home after runAwayduration";
  Seconds(0.5f);
  // Half a second of walking from x = 1 gives 2. The wider tolerance takes in the frame or so by
  // which the walk began earlier.
  EXPECT_NEAR(X(c), 2, 0.1f) << "walking again from home";
}

TEST_F(CrabTest, TouchedWhileRunningHomeItFreezesAndRunsHomeAgainWithoutLeavingSequencesBehind) {
  MovingCrab* c = Crab();
  Frames(1);
  Seconds(0.6f);
  // The count covers all tweens, so this test may have no other moving object in the world.
  EXPECT_EQ(Tween::ActiveCount(), 1);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) Seconds(0.1f);  // touched again on the way home
    c->object().SendMessage("OnStartTapping");
    const float frozen = X(c);
    // Each short run home brings it closer to x = 1. It must still be well away from home, or the
    // last run would have too little distance to measure.
    EXPECT_GT(frozen, 1.5f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(X(c), frozen);
    c->object().SendMessage("OnStopTapping");
    EXPECT_EQ(Tween::ActiveCount(), 1) << "the frozen sequence is gone";
    if (round < 2) continue;
    // The last run home, from where it stopped, with its ease slowing it down at the end.
    Seconds(0.25f);
    // Half way through the run a quadratic ease-out has covered 1 - 0.5 x 0.5 = 0.75 of the way.
    // Frozen at 1.6, it would now be at 1.6 - 0.45 = 1.15.
    EXPECT_NEAR(X(c), frozen - 0.75f * (frozen - 1), 0.05f);
    Seconds(0.27f);
    EXPECT_NEAR(X(c), 1, 0.05f);
  }
  EXPECT_EQ(Tween::ActiveCount(), 1);
  // The walk repeats for ever, so destroying the crab has to end its sequence too. Frames are run
  // because Destroy does not act at once.
  world().Destroy(&c->object());
  Frames(2);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(CrabTest, AFingerOnACrabWithATapHandlerFreezesIt) {
  MovingCrab* c = Crab();
  // The object's layer and the handler's layerName must name the same layer for the finger to find
  // the crab.
  c->object().layer = Project::Get().LayerFromName("Props");
  c->object().AddComponent<BoxCollider2D>()->size = {1, 1};
  c->object().AddComponent<TapHandler>()->layerName = "Props";
  Frames(1);
  Seconds(0.25f);
  const Vec3 at = c->transform().position();
  LogCapture log;
  // The crab may take one more step before the touch is handled, but its collider reaches half a
  // unit to each side and still lies under the finger.
  Input::FingerDown(0, Screen(at.xy()));
  Frames(1);
  const float frozen = X(c);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(X(c), frozen);
  Input::FingerUp(0, Screen(at.xy()));
  Seconds(0.52f);
  EXPECT_NEAR(X(c), 1, 0.05f);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// ---------------- wandering, turning prop ----------------

TEST_F(CreaturesTest, TheWanderingPropTurnsHalfRoundAtEachEndAndResumesWhereItStopped) {
  Object* o = world().CreateObject("Shell");
  o->transform().SetPosition({0, 0, 0});
  // A start angle other than zero shows that the half turn is added to the angle it had: 30 + 180
  // = 210.
  o->transform().SetEulerAngles({0, 0, 30});
  auto* r = o->AddComponent<MovingRotating>();
  r->x_offset = 2;
  r->y_offset = 1;
  r->duration = 1;
  r->rotatingDuration = 0.5f;
  Frames(1);
  Seconds(1);
  EXPECT_NEAR(o->transform().localPosition().x, 2, 0.05f);
  EXPECT_NEAR(o->transform().localPosition().y, 1, 0.05f);
  // One round is 1 s out, 0.5 s turning, 1 s back and 0.5 s turning back. This stops it about half
  // way through the first turn.
  Seconds(0.25f);
  r->OnStartTapping();
  const Vec3 at = o->transform().localPosition();
  const float angle = o->transform().eulerAngles().z;
  const float elapsed = r->sequence.Elapsed();
  Seconds(2);
  EXPECT_EQ(o->transform().localPosition(), at);
  EXPECT_FLOAT_EQ(o->transform().eulerAngles().z, angle);
  r->OnStopTapping();
  EXPECT_FLOAT_EQ(r->sequence.Elapsed(), elapsed) << "resumed, not restarted";
  // Together with the part before the stop this is just over the 0.5 s turn. Adding 360 before
  // fmod brings a negative angle into range, so -150 also reads as 210.
  Seconds(0.27f);
  EXPECT_NEAR(std::fmod(o->transform().eulerAngles().z + 360, 360), 210, 0.5f) << "half round";
  Seconds(1);
  EXPECT_NEAR(o->transform().localPosition().x, 0, 0.05f);
  Seconds(0.5f);
  EXPECT_NEAR(std::fmod(o->transform().eulerAngles().z + 360, 360), 30, 0.5f) << "and back";
}

// ---------------- flower ----------------

class FlowerTest : public CreaturesTest {
 protected:
  // The name "Rose" matters: it becomes the end of the sound names the tests count. Without a
  // figure the flower has no animation to start from.
  FlowerAnimation* Flower(bool withFigure = true) {
    Object* o = withFigure ? Figure("Rose", "skeletons/shore_flower.json", "bloom") : world().CreateObject("Rose");
    auto* f = o->AddComponent<FlowerAnimation>();
    f->closeFlowerAnimation = "close";
    f->ReOpenAfter = 2;
    return f;
  }
  static void Touch(FlowerAnimation* f) { f->object().SendMessage("OnStartTapping"); }
};

TEST_F(FlowerTest, ATouchClosesItAndItReopensAfterReOpenAfterSeconds) {
  FlowerAnimation* f = Flower();
  Frames(1);
  // Taken from the figure's own animation at the start; it is what the flower goes back to when it
  // opens.
  EXPECT_EQ(f->normalAnimation, "bloom");
  Touch(f);
  EXPECT_FALSE(f->IsOpen);
  EXPECT_EQ(Playing(&f->object()), "close");
  EXPECT_EQ(Fired("SfxCustom_TouchClose_Rose"), 1);
  // Holds the waiting reopen routine; zero means none is waiting.
  EXPECT_NE(f->pendingReopen, 0u);
  // The checks stand at 1.9 s and 2.1 s, on either side of the 2 s wait.
  Seconds(1.9f);
  EXPECT_FALSE(f->IsOpen);
  Seconds(0.2f);
  EXPECT_TRUE(f->IsOpen);
  EXPECT_EQ(Playing(&f->object()), "bloom");
  EXPECT_EQ(Fired("SfxCustom_TouchOpen_Rose"), 1);
  EXPECT_EQ(f->pendingReopen, 0u);
}

TEST_F(FlowerTest, TouchedTwiceWithinReOpenAfterItOpensAtOnceAndDoesNotReopenLater) {
  FlowerAnimation* f = Flower();
  Frames(1);
  Touch(f);
  Seconds(1);
  Touch(f);
  EXPECT_TRUE(f->IsOpen);
  EXPECT_EQ(f->pendingReopen, 0u) << "the stopped routine is forgotten";
  EXPECT_EQ(Playing(&f->object()), "bloom");
  EXPECT_EQ(Fired("SfxCustom_TouchOpen_Rose"), 1);
  // Four seconds after the first touch, well past its 2 s wait: a routine left running would have
  // fired a second open sound by now.
  Seconds(3);
  EXPECT_EQ(Fired("SfxCustom_TouchOpen_Rose"), 1) << "no late reopen";
  // A third touch closes it again, and that close gets its own reopen in full.
  Touch(f);
  Seconds(1.9f);
  EXPECT_FALSE(f->IsOpen);
  Seconds(0.2f);
  EXPECT_TRUE(f->IsOpen);
  // One opening by touch and one by waiting, against the closings of the first and third touches.
  EXPECT_EQ(Fired("SfxCustom_TouchOpen_Rose"), 2);
  EXPECT_EQ(Fired("SfxCustom_TouchClose_Rose"), 2);
}

TEST_F(FlowerTest, NoWaitStillReopensOnALaterFrame) {
  FlowerAnimation* f = Flower();
  f->ReOpenAfter = 0;
  Frames(1);
  // The touch comes between frames. The flower stays closed through the next one and must be open
  // within two more.
  Touch(f);
  EXPECT_FALSE(f->IsOpen);
  Frames(1);
  EXPECT_FALSE(f->IsOpen) << "one frame first";
  Frames(2);
  EXPECT_TRUE(f->IsOpen);
}

TEST_F(FlowerTest, WithoutAFigureItOpensAndClosesSilentlyOfAnimation) {
  LogCapture log;
  FlowerAnimation* f = Flower(false);
  Frames(1);
  EXPECT_EQ(f->normalAnimation, "");
  Touch(f);
  EXPECT_FALSE(f->IsOpen);
  // A touch on a closed flower opens it without waiting for ReOpenAfter.
  Touch(f);
  EXPECT_TRUE(f->IsOpen);
  EXPECT_EQ(Fired("SfxCustom_TouchClose_Rose"), 1);
  EXPECT_EQ(Fired("SfxCustom_TouchOpen_Rose"), 1);
  // Warnings count too, because a flower without a figure is an accepted set-up.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
}

// ---------------- skeleton prop ----------------

TEST_F(CreaturesTest, TheSkeletonPropSwitchesBetweenItsNormalAndTouchPairs) {
  Object* o = Figure("Starfish", "skeletons/shore_prop.json");
  auto* h = o->AddComponent<AnimationHandler>();
  Frames(1);
  EXPECT_EQ(Playing(o), "swing");
  EXPECT_EQ(h->CurrentAnimation, "swing");
  struct Case {
    std::string message, timed, looping;
  };
  // The third row repeats the first, to show the pair can be entered again after a release.
  const Case cases[] = {{"OnStartTapping", "touch_blink", "touch"},
                        {"OnStopTapping", "swing_blink", "swing"},
                        {"OnStartTapping", "touch_blink", "touch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    o->SendMessage(c.message, {}, true);
    // CurrentAnimation already names the pair's loop while the figure is still playing the timed
    // one.
    EXPECT_EQ(h->CurrentAnimation, c.looping);
    EXPECT_EQ(h->CurrentTimedAnimation, c.timed);
    Frames(1);
    EXPECT_EQ(Playing(o), c.timed);
    // Long enough for the timed animation to run out, so the loop has to have taken over by
    // itself.
    Seconds(0.6f);
    EXPECT_EQ(Playing(o), c.looping) << "the timed one once, then the pair's loop";
    Seconds(0.3f);  // three rounds stay clear of the first timed blink, 4 s in
    EXPECT_EQ(Playing(o), c.looping);
  }
}

TEST_F(CreaturesTest, TheSkeletonPropBlinksEveryFourToSixSeconds) {
  Object* o = Figure("Starfish", "skeletons/shore_prop.json");
  auto* h = o->AddComponent<AnimationHandler>();
  std::vector<float> blinks;
  Frames(1);
  // Start notices mark when each blink begins. The first is compared with 4 to 6 s as it stands,
  // so the clock has to begin near zero in this test.
  o->GetComponent<SkeletonAnimation>()->Subscribe(h, [&blinks](const AnimationNotice& n) {
    if (n.kind == AnimationNotice::Kind::Start && n.animation == "swing_blink") blinks.push_back(static_cast<float>(Time::time));
  });
  Seconds(30);
  // Even at the longest gap of 6 s, 30 s hold about five blinks. Stopping here on too few also
  // keeps blinks[0] from being read from an empty list.
  ASSERT_GE(blinks.size(), 5u);
  EXPECT_GE(blinks[0], 4.0f);
  EXPECT_LE(blinks[0], 6.1f);
  for (size_t i = 1; i < blinks.size(); ++i) {
    EXPECT_GE(blinks[i] - blinks[i - 1], 4.0f);
    EXPECT_LE(blinks[i] - blinks[i - 1], 6.1f);
  }
}

TEST_F(CreaturesTest, ASkeletonPropWithoutAFigureTakesTapsQuietly) {
  LogCapture log;
  Object* o = world().CreateObject("Bare");
  auto* h = o->AddComponent<AnimationHandler>();
  Frames(1);
  o->SendMessage("OnStartTapping", {}, true);
  EXPECT_EQ(h->CurrentAnimation, "touch");
  // Longer than the longest wait of 6 s, so at least one timed blink falls due while there is no
  // figure to play it.
  Seconds(7);
  o->SendMessage("OnStopTapping", {}, true);
  EXPECT_EQ(h->CurrentAnimation, "swing");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace

namespace {

// ---------------- a little shore as a scene file sets it up ----------------

class ShoreSceneTest : public CreaturesTest {
 protected:
  void SetUp() override {
    CreaturesTest::SetUp();
    // Drops the base's camera, so that everything in the world comes from the scene. Its camera
    // must then show the same view, or Screen() would no longer fit.
    world().Reset();
    auto json = SceneFile::ReadJson(testing_support::FixtureAssets() + "/scenes/Shore.json");
    // Has to stop the set-up here, as the next line dereferences the result.
    ASSERT_TRUE(json);
    ASSERT_TRUE(world().BuildFromJson(*json, "scenes/Shore.json", nullptr, false).has_value());
  }
  // Null when the object or the component is missing. Most callers use the result straight away
  // and so rely on the scene having both.
  template <class T>
  static T* On(const std::string& name) {
    Object* o = world().Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Unlike the mussel tests' Tap, this also runs a frame for the lift, so the release has been
  // handled when it returns.
  static void TapAt(Vec2 w) {
    Input::FingerDown(0, Screen(w));
    Frames(1);
    Input::FingerUp(0, Screen(w));
    Frames(1);
  }
};

TEST_F(ShoreSceneTest, TheSceneSetsEveryCreaturesFields) {
  ASSERT_NE(On<MusselState>("Mussel"), nullptr);
  EXPECT_EQ(On<MusselState>("Mussel")->BubbleSound, "tone_c.wav");
  ASSERT_NE(On<MovingCrab>("Crab"), nullptr);
  EXPECT_EQ(On<MovingCrab>("Crab")->y_offset, 0.5f);
  EXPECT_EQ(On<MovingCrab>("Crab")->runAwayduration, 1.5f);
  EXPECT_EQ(On<TapHandler>("Crab")->layerName, "Props");
  EXPECT_EQ(On<SoundTappingHandler>("Crab")->StopTappingSound, "tone_b.wav");
  EXPECT_EQ(On<FlowerAnimation>("Rose")->ReOpenAfter, 3);
  EXPECT_FALSE(On<NautilusMoving>("Nautilus")->startsGoingToLeft);
  // Not the {0.7, -0.5, 0} the bubbles take when nothing sets the field, so this value must come
  // from the scene.
  EXPECT_EQ(On<NautilusEventsHandler>("Nautilus")->bubblesPosition, (Vec3{0.5f, -0.25f, 0}));
  EXPECT_EQ(On<MovingRotating>("Shell")->rotatingDuration, 0.5f);
  EXPECT_EQ(On<AnimationHandler>("Starfish")->TouchTimedAnimation, "touch_blink");
}

TEST_F(ShoreSceneTest, FingersOnTheShoreReachEachCreature) {
  LogCapture log;
  // The mussel ignores taps while it moves, so its first opening or closing has to be over.
  Seconds(1.2f);
  const int mussel = On<MusselState>("Mussel")->status;
  TapAt({-6, -3});
  EXPECT_EQ(On<MusselState>("Mussel")->status, zoravel::Mussel::kMoving) << "was " << mussel;
  TapAt({-4, 2});
  EXPECT_FALSE(On<FlowerAnimation>("Rose")->IsOpen);
  // Asked for at the moment of the touch instead of being written as numbers, as is done for the
  // crab, which walks and has no fixed place.
  const Vec3 starfish = world().Find("Starfish")->transform().position();
  Input::FingerDown(1, Screen(starfish.xy()));
  Frames(1);
  EXPECT_EQ(Playing(world().Find("Starfish")), "touch_blink");
  Input::FingerUp(1, Screen(starfish.xy()));
  Frames(1);
  EXPECT_EQ(On<AnimationHandler>("Starfish")->CurrentAnimation, "swing");
  const Vec3 crab = world().Find("Crab")->transform().position();
  // From here on the crab's clips can come only from this touch and its release.
  Audio::ClearPlayed();
  Input::FingerDown(2, Screen(crab.xy()));
  Seconds(0.5f);
  // Taken half a second into the hold and compared exactly half a second later, so even a slow
  // drift would show.
  const Vec3 held = world().Find("Crab")->transform().position();
  Seconds(0.5f);
  EXPECT_EQ(world().Find("Crab")->transform().position(), held) << "frozen under the finger";
  Input::FingerUp(2, Screen(crab.xy()));
  Frames(1);
  // The first clip goes with the landing and the second with the release; each is played once,
  // however long the finger stays.
  EXPECT_EQ(Clips("Crab"), (std::vector<std::string>{"tone_a.wav", "tone_b.wav"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

}  // namespace
