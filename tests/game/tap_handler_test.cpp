// Taps on props: when a tap starts and ends with several fingers, which colliders count as the
// prop, and the prop that answers with two clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/animals/sound_tapping_handler.h"
#include "game/animals/tap_handler.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::SoundTappingHandler;
using zoravel::TapHandler;

namespace {

// Writes down the taps its object is told about, as "Name:start" and "Name:stop".
class TapLog : public Component {
 public:
  // One list serves the logs of all props and lives as long as the program, not the world, so
  // SetUp empties it. Its order is the order in which the messages came.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  void OnStartTapping() { Lines().push_back(object().name + ":start"); }
  void OnStopTapping() { Lines().push_back(object().name + ":stop"); }
};
// The two methods are registered under the names of the messages. A prop made without this
// component and without another receiver gets an error logged for each message instead.
ZV_COMPONENT(TapLog) {
  t.method("OnStartTapping", &TapLog::OnStartTapping);
  t.method("OnStopTapping", &TapLog::OnStopTapping);
}

// Puts a comma before each entry but the first, so an empty list gives an empty string and two
// entries give "P:start,P:stop".
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : ",") + l;
  return out;
}

// A camera of size 5 at the origin on a 1280 x 720 screen: 72 pixels per world unit, (0, 0) at
// the screen's centre.
class TapTest : public testing_support::WorldTest {
 protected:
  // Runs before each test and is called again by the tests that loop over cases, after they reset
  // the world and the input. The log has to be emptied here because resetting the world does not
  // touch it.
  void SetUp() override {
    WorldTest::SetUp();
    TapLog::Lines().clear();
    // The tests find the camera by this name, to hang the drag driver on it or to remove it.
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  // A camera of size 5 shows 10 units over 720 pixels, hence 72 per unit. The world point (5, 3)
  // lands at (640 + 360, 360 + 216) = (1000, 576); y grows upward in both.
  static Vec2 Screen(Vec2 w) { return {640 + 72 * w.x, 360 + 72 * w.y}; }
  // A 2 x 2 prop centred at `at`, its collider on `layer`, tapped on `layerName`.
  static TapHandler* Prop(const std::string& name, Vec2 at, const std::string& layer = "Props",
                          const std::string& layerName = "Props", bool trigger = false, bool logged = true) {
    Object* o = world().CreateObject(name);
    o->layer = Project::Get().LayerFromName(layer);
    o->transform().SetPosition({at.x, at.y, 0});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = {2, 2};
    box->isTrigger = trigger;
    auto* tap = o->AddComponent<TapHandler>();
    // Set before the first frame runs. The tests run one frame between making a prop and touching
    // it, and the mask test expects layerMask to be filled after that frame.
    tap->layerName = layerName;
    if (logged) o->AddComponent<TapLog>();
    return tap;
  }
};

// One finger action before a frame.
struct Act {
  enum Kind { Down, Move, Up, Cancel } kind;
  int finger;
  // Turned into pixels by Screen when the action is played; ignored for Cancel, which carries no
  // position.
  Vec2 at;  // world point
};
// The actions of one frame, and every tap message sent so far after it.
struct Step {
  std::vector<Act> acts;
  std::string log;
};
struct Script {
  std::string name;
  std::vector<Step> steps;
};

constexpr Vec2 kOn{0, 0};
// Outside the prop, which covers -1 to 1 on both axes, yet still on the screen, which shows about
// 8.9 units to each side and 5 up and down.
constexpr Vec2 kOff{5, 3};

TEST_F(TapTest, ATapLastsFromTheFirstFingerOnThePropToTheLastOneLifted) {
  // A step without actions is a frame in which no finger changes: the expected log stays the same,
  // which shows that a held or finished tap is not told again. The quick tap needs such a step for
  // another reason: its start comes in the frame that sees both the landing and the lifting, its
  // stop one frame later.
  const Script scripts[] = {
      {"one finger", {{{{Act::Down, 0, kOn}}, "P:start"}, {{}, "P:start"}, {{{Act::Up, 0, kOn}}, "P:start,P:stop"}}},
      {"two fingers, the first lifted: no stop, and the second landing no second start",
       {{{{Act::Down, 0, kOn}}, "P:start"},
        {{{Act::Down, 1, {0.5f, 0.5f}}}, "P:start"},
        {{{Act::Up, 0, kOn}}, "P:start"},
        {{}, "P:start"},
        {{{Act::Up, 1, kOn}}, "P:start,P:stop"}}},
      {"the one finger lifted as another lands: the tap goes on",
       {{{{Act::Down, 0, kOn}}, "P:start"},
        {{{Act::Up, 0, kOn}, {Act::Down, 1, kOn}}, "P:start"},
        {{}, "P:start"},
        {{{Act::Up, 1, kOn}}, "P:start,P:stop"}}},
      {"sliding off keeps the tap until the finger lifts",
       {{{{Act::Down, 0, kOn}}, "P:start"},
        {{{Act::Move, 0, kOff}}, "P:start"},
        {{}, "P:start"},
        {{{Act::Up, 0, kOff}}, "P:start,P:stop"}}},
      {"sliding on starts nothing",
       {{{{Act::Down, 0, kOff}}, ""}, {{{Act::Move, 0, kOn}}, ""}, {{}, ""}, {{{Act::Up, 0, kOn}}, ""}}},
      {"a finger elsewhere neither starts nor ends the tap",
       {{{{Act::Down, 0, kOn}}, "P:start"},
        {{{Act::Down, 1, kOff}}, "P:start"},
        {{{Act::Up, 1, kOff}}, "P:start"},
        {{{Act::Up, 0, kOn}}, "P:start,P:stop"}}},
      {"a cancelled finger ends the tap like a lifted one",
       {{{{Act::Down, 0, kOn}}, "P:start"}, {{{Act::Cancel, 0, kOn}}, "P:start,P:stop"}}},
      {"a quick tap between two frames still starts and stops",
       {{{{Act::Down, 0, kOn}, {Act::Up, 0, kOn}}, "P:start"}, {{}, "P:start,P:stop"}}},
      {"two taps one after the other",
       {{{{Act::Down, 0, kOn}}, "P:start"},
        {{{Act::Up, 0, kOn}}, "P:start,P:stop"},
        {{{Act::Down, 0, kOn}}, "P:start,P:stop,P:start"},
        {{{Act::Up, 0, kOn}}, "P:start,P:stop,P:start,P:stop"}}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // The scripts reuse the finger numbers 0 and 1 and the prop name "P", so each begins with a
    // new world and no fingers down. SetUp then has to put the camera back.
    world().Reset();
    Input::Reset();
    SetUp();
    TapHandler* tap = Prop("P", kOn);
    Frames(1);
    for (size_t i = 0; i < s.steps.size(); ++i) {
      // All actions of a step are handed over before the single frame below, so a finger lifted
      // and another landing in one step reach the prop together.
      for (const Act& a : s.steps[i].acts) {
        if (a.kind == Act::Down) Input::FingerDown(a.finger, Screen(a.at));
        if (a.kind == Act::Move) Input::FingerMove(a.finger, Screen(a.at));
        if (a.kind == Act::Up) Input::FingerUp(a.finger, Screen(a.at));
        if (a.kind == Act::Cancel) Input::FingerCancel(a.finger);
      }
      Frames(1);
      EXPECT_EQ(Joined(TapLog::Lines()), s.steps[i].log) << "after step " << i;
    }
    const std::string& last = s.steps.back().log;
    // The prop should be tapped at the end exactly when the last message was a start. ":start" has
    // six characters; for "P:start,P:stop" the last six are "P:stop", so the tap is closed. The
    // size check comes first because an expected log may be empty, and size() - 6 would wrap
    // around.
    const bool open = last.size() >= 6 && last.compare(last.size() - 6, 6, ":start") == 0;
    EXPECT_EQ(tap->IsMouseTapped, open);
  }
}

TEST_F(TapTest, OnlyAColliderOfThePropOnItsOwnLayerIsTapped) {
  struct Case {
    std::string name;
    std::string layer;      // the collider's
    std::string layerName;  // the TapHandler's
    bool trigger;
    bool tapped;
  };
  // The layer alone decides, and the trigger flag changes nothing. In the last row the handler
  // looks at layer 31 while the collider sits on "Props", so they do not meet.
  const Case cases[] = {
      {"solid collider on the layer", "Props", "Props", false, true},
      {"trigger collider on the layer", "Props", "Props", true, true},
      {"collider on another layer", "Mussel", "Props", false, false},
      {"trigger on another layer", "Default", "Props", true, false},
      {"a layer the project lacks counts as layer 31", "Props", "NoSuchLayer", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().Reset();
    Input::Reset();
    SetUp();
    Prop("P", kOn, c.layer, c.layerName, c.trigger);
    Frames(1);
    Input::FingerDown(0, Screen(kOn));
    Frames(1);
    Input::FingerUp(0, Screen(kOn));
    Frames(1);
    // Checked after the finger has lifted, so a prop that is not reached must send neither the
    // start nor a stray stop.
    EXPECT_EQ(Joined(TapLog::Lines()), c.tapped ? "P:start,P:stop" : "");
  }
}

// Where an animal stands in front of a prop, a finger landing on the animal picks it up (the drag
// driver's layers): the prop behind is not tapped. Without a drag driver in the scene (the menu),
// nothing is taken away from the prop.
TEST_F(TapTest, AFingerThatPicksUpAnAnimalTapsNothingBehindIt) {
  for (bool driver : {true, false}) {
    SCOPED_TRACE(driver ? "with the drag driver" : "without one");
    world().Reset();
    // Needed between the two rounds: finger 1 is still down when the first one ends.
    Input::Reset();
    SetUp();
    if (driver) world().Find("Main Camera")->AddComponent<zoravel::DragRigidBody2D>();
    Prop("Flower", kOn);
    Object* animal = world().CreateObject("Animal");
    animal->layer = Project::Get().LayerFromName("Draggable");
    animal->transform().SetPosition({kOn.x + 1.5f, kOn.y, 0});
    animal->AddComponent<BoxCollider2D>()->size = {2, 2};
    Frames(1);
    // The prop spans x -1 to 1 and the animal, centred at 1.5, spans 0.5 to 2.5. They overlap from
    // 0.5 to 1, so 0.8 is on both and -0.8 on the prop alone.
    const Vec2 both{kOn.x + 0.8f, kOn.y}, propOnly{kOn.x - 0.8f, kOn.y};
    Input::FingerDown(0, Screen(both));
    Frames(1);
    Input::FingerUp(0, Screen(both));
    Frames(1);
    EXPECT_EQ(Joined(TapLog::Lines()), driver ? "" : "Flower:start,Flower:stop");
    TapLog::Lines().clear();
    Input::FingerDown(1, Screen(propOnly));
    Frames(1);
    EXPECT_EQ(Joined(TapLog::Lines()), "Flower:start") << "beside the animal the prop is tapped";
  }
}

TEST_F(TapTest, TheLayerMaskIsOneUnsignedBitAndAnUnknownNameIsBit31) {
  EXPECT_EQ(TapHandler::MaskOfLayer("Default"), 1u);
  // The mask is 1 shifted by the layer's number, 10 for this layer. Bit 31 is the sign bit of a
  // signed int, so the values are compared as unsigned.
  EXPECT_EQ(TapHandler::MaskOfLayer("Mussel"), 1u << 10);
  EXPECT_EQ(TapHandler::MaskOfLayer("NoSuchLayer"), 1u << 31);
  EXPECT_EQ(TapHandler::MaskOfLayer(""), 1u << 31);

  // Opened before the prop is made, so the complaint about the layer is caught whenever in the
  // set-up it comes.
  LogCapture log;
  TapHandler* tap = Prop("Ghost", kOn, "Default", "NoSuchLayer");
  tap->object().layer = 31;  // an object on layer 31 is still reached
  Frames(1);
  EXPECT_EQ(tap->layerMask, 1u << 31);
  EXPECT_TRUE(log.Contains("no layer named \"NoSuchLayer\""));
  Input::FingerDown(0, Screen(kOn));
  Frames(1);
  EXPECT_EQ(Joined(TapLog::Lines()), "Ghost:start");
}

TEST_F(TapTest, WhereTwoPropsOverlapTheOlderColliderTakesTheTouch) {
  // Two props overlapping on the same layer: the touch goes to the one whose collider came first.
  Prop("First", {0, 0});
  // Spans x -0.5 to 1.5 while the first spans -1 to 1, so 0.25 lies on both and 1.25 on this one
  // only. Finger 0 stays down on the first, which does not keep the second from being tapped.
  Prop("Second", {0.5f, 0});
  Frames(1);
  Input::FingerDown(0, Screen({0.25f, 0}));
  Frames(1);
  Input::FingerDown(1, Screen({1.25f, 0}));  // only under the second
  Frames(1);
  EXPECT_EQ(Joined(TapLog::Lines()), "First:start,Second:start");
}

TEST_F(TapTest, APropWithoutReceiversLogsAndKeepsCounting) {
  LogCapture log;
  TapHandler* tap = Prop("Mute", kOn, "Props", "Props", false, /*logged=*/false);
  Frames(1);
  Input::FingerDown(0, Screen(kOn));
  Frames(1);
  EXPECT_TRUE(tap->IsMouseTapped);
  EXPECT_TRUE(log.Contains("OnStartTapping"));
  Input::FingerUp(0, Screen(kOn));
  Frames(1);
  EXPECT_FALSE(tap->IsMouseTapped);
  EXPECT_TRUE(log.Contains("OnStopTapping"));
  // One error for the start and one for the stop. IsMouseTapped changed both times all the same,
  // so the count of fingers does not depend on anyone hearing the message.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(TapTest, AFingerLiftedWhileThePropWasAwayHoldsNoTap) {
  TapHandler* tap = Prop("P", kOn);
  Frames(1);
  Input::FingerDown(0, Screen(kOn));
  Frames(1);
  // The finger lifts while the prop is inactive, so the prop has to notice on its return that the
  // finger is gone. Otherwise currentTouches would keep it, and the next finger would count as a
  // second one and start nothing.
  tap->object().SetActive(false);
  Input::FingerUp(0, Screen(kOn));
  Frames(3);
  tap->object().SetActive(true);
  Frames(1);
  EXPECT_FALSE(tap->IsMouseTapped);
  EXPECT_TRUE(tap->currentTouches.empty());
  Input::FingerDown(1, Screen(kOn));
  Frames(1);
  // The stop in the middle shows that the broken tap was closed with a message too; the test
  // leaves open in which frame.
  EXPECT_EQ(Joined(TapLog::Lines()), "P:start,P:stop,P:start") << "the prop can be tapped again";
}

TEST_F(TapTest, NoCameraNoTap) {
  world().DestroyImmediate(world().Find("Main Camera"));
  Prop("P", kOn);
  Frames(1);
  Input::FingerDown(0, Screen(kOn));
  Frames(2);
  EXPECT_EQ(Joined(TapLog::Lines()), "");
}

TEST_F(TapTest, ASoundingPropPlaysOneClipAsTheTapStartsAndTheOtherAsItEnds) {
  TapHandler* tap = Prop("Shell", kOn);
  tap->object().AddComponent<AudioSource>();
  auto* sound = tap->object().AddComponent<SoundTappingHandler>();
  sound->StartTappingSound = "tone_a.wav";
  sound->StopTappingSound = "tone_b.wav";
  Frames(1);
  // Drops anything played during the first frame, so the indices below count from the tap.
  Audio::ClearPlayed();
  Input::FingerDown(0, Screen(kOn));
  Frames(1);
  // A second finger joins the same tap, so the start clip must not play again and the list stays
  // at one entry.
  Input::FingerDown(1, Screen(kOn));
  Frames(1);
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_EQ(Audio::played()[0].clip, "tone_a.wav");
  EXPECT_EQ(Audio::played()[0].origin, "Shell");
  // Both fingers lift before the same frame, and the stop clip still plays once.
  Input::FingerUp(0, Screen(kOn));
  Input::FingerUp(1, Screen(kOn));
  Frames(1);
  ASSERT_EQ(Audio::played().size(), 2u);
  EXPECT_EQ(Audio::played()[1].clip, "tone_b.wav");
}

TEST_F(TapTest, ASoundingPropWithoutAnEmitterStaysSilent) {
  LogCapture log;
  // Made without a TapLog, so the sounding handler is the only one to receive the messages. No
  // AudioSource is added either.
  TapHandler* tap = Prop("Shell", kOn, "Props", "Props", false, false);
  auto* sound = tap->object().AddComponent<SoundTappingHandler>();
  sound->StartTappingSound = "tone_a.wav";
  Frames(1);
  EXPECT_TRUE(log.Contains("no sound emitter"));
  Audio::ClearPlayed();
  Input::FingerDown(0, Screen(kOn));
  Frames(1);
  EXPECT_TRUE(Audio::played().empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the sounding prop is a receiver of both messages";
}

}  // namespace
