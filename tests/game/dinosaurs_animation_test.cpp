// The animation state machine of the name-table animals, its names with colour suffixes, the
// underwater checker with its sounds, and the bubbles from the mouth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/animals/animal_skeleton_events_handler.h"
#include "game/animals/animation.h"
#include "game/animals/dinosaur_state.h"
#include "game/animals/dinosaurs_animation.h"
#include "support/world_fixture.h"

namespace dinosaurs_animation_test {

// Drives a koala in a loaded scene by sending it messages or moving it, runs frames, and compares
// the name playing on the skeleton's track 0, the animation component's loop and variation values,
// and the sounds that the audio bank recorded. This component sits on the koala as a recorder: it
// notes the clock when a timed variation is announced and the names of the water crossings. Its
// lists are static, so they outlive the koala and the scene, and the fixture empties them before
// loading. The name table is tested apart, without a world.
class TimedAnimations : public engine::Component {
 public:
  // A function-local static, built on first use and shared by all instances, so a test can read
  // the record without holding the component.
  static std::vector<double>& Times() {
    static std::vector<double> times;
    return times;
  }
  static std::vector<std::string>& Crossings() {
    static std::vector<std::string> lines;
    return lines;
  }
  void OnTimedAnimation() { Times().push_back(engine::Time::time); }
  void OnGoingUnderWater() { Crossings().push_back("OnGoingUnderWater"); }
  void OnLeavingUnderWater() { Crossings().push_back("OnLeavingUnderWater"); }
};

// Binds the handlers to their message names. The strings must match what the animation code sends,
// since a misspelt one would leave the lists empty and make the timing tests fail.
ZV_COMPONENT(TimedAnimations) {
  t.method("OnTimedAnimation", &TimedAnimations::OnTimedAnimation);
  t.method("OnGoingUnderWater", &TimedAnimations::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &TimedAnimations::OnLeavingUnderWater);
}

}  // namespace dinosaurs_animation_test

namespace {

using dinosaurs_animation_test::TimedAnimations;
using engine::AudioBank;
using zoravel::Animation;
using zoravel::Animations;
using zoravel::DinosaursAnimation;

// Counts exact matches of the whole event name by adding each comparison as 0 or 1, so a name that
// merely contains the given one is not counted.
int CountFired(const std::string& name) {
  int n = 0;
  for (const auto& f : AudioBank::fired()) n += f == name;
  return n;
}

TEST(AnimationsTest, TheTableNamesEachValueAndTheModifierSuffixesEveryName) {
  struct Case {
    int value;
    std::string plain, green;
  };
  // The values 0, 9 and -1 have no name in the table. They give an empty string rather than a
  // failure, and the suffix is still joined on, so 9 with "green" becomes "_green".
  const Case cases[] = {
      {0, "", "_green"},
      {1, "happy", "happy_green"},
      {2, "swing", "swing_green"},
      {3, "swing_blink", "swing_blink_green"},
      {4, "touch", "touch_green"},
      {5, "underwater", "underwater_green"},
      {6, "underwater_blink", "underwater_blink_green"},
      {7, "flying", "flying_green"},
      {8, "flying_blink", "flying_blink_green"},
      {9, "", "_green"},
      {-1, "", "_green"},
  };
  Animations plain, green;
  green.modifier = "green";
  for (const Case& c : cases) {
    EXPECT_EQ(plain.animationName(static_cast<Animation>(c.value)), c.plain) << c.value;
    EXPECT_EQ(green.animationName(static_cast<Animation>(c.value)), c.green) << c.value;
  }
  // The modifier is optional, and its presence decides, not its length: set to "", it still adds
  // the underscore, so Swing becomes "swing_". Removing a colour therefore means clearing the
  // optional.
  Animations empty;
  empty.modifier = "";
  EXPECT_EQ(empty.animationName(Animation::Swing), "swing_") << "an empty modifier is still a modifier";
}

class DinosaursAnimationTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Emptied before the scene loads, so that nothing left by an earlier test is counted in this
    // one.
    TimedAnimations::Times().clear();
    TimedAnimations::Crossings().clear();
    ASSERT_TRUE(world().LoadSceneNow("AnimalsAtSea"));
    koala = world().Find("Koala");
    ASSERT_NE(koala, nullptr);
    koala->AddComponent<TimedAnimations>();
    anim = koala->GetComponent<DinosaursAnimation>();
    skeleton = koala->GetComponent<engine::SkeletonAnimation>();
    body = koala->GetComponent<engine::Rigidbody2D>();
    body->SetBodyType(engine::RigidbodyType2D::Kinematic);  // kept in place for the tests
    // Drops whatever sounded while the scene loaded. The frame after it lets the components start,
    // which also starts the variation timer the tests wait for.
    AudioBank::ClearFired();
    Frames(1);
  }
  // Reads track 0, where both the loops and the one-off variations play, so the answer changes as
  // soon as a message replaces the animation.
  std::string Playing() const { return skeleton->CurrentAnimation(0); }
  // Runs frames until the next variation starts (at most `seconds`); false if none came.
  bool RunToNextVariation(float seconds = 7) {
    // Compares against the count on entry, so earlier variations do not matter. The default 7
    // seconds is 420 frames, longer than the 6 second maximum wait, and the loop stops on the
    // frame that announced the variation, while it is still playing.
    const size_t before = TimedAnimations::Times().size();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Frames(1);
      if (TimedAnimations::Times().size() > before) return true;
    }
    return false;
  }

  engine::Object* koala = nullptr;
  DinosaursAnimation* anim = nullptr;
  engine::SkeletonAnimation* skeleton = nullptr;
  engine::Rigidbody2D* body = nullptr;
};

TEST_F(DinosaursAnimationTest, RestingSwingsAndBlinksWithANoiseEveryFourToSixSeconds) {
  EXPECT_EQ(Playing(), "swing");
  EXPECT_EQ(anim->normalAnimation, Animation::Swing);
  EXPECT_EQ(anim->randomAnimation, Animation::SwingBlink);
  ASSERT_TRUE(RunToNextVariation());
  // These bounds read the world's clock itself, not a difference, so they rely on it starting near
  // zero for the test. The upper one allows two frames beyond 6 seconds, because a timer is
  // noticed on a whole frame.
  EXPECT_GE(engine::Time::time, 4.0);
  EXPECT_LE(engine::Time::time, 6.0 + 2.0 / 60);
  EXPECT_EQ(Playing(), "swing_blink");
  EXPECT_EQ(CountFired("SfxCustom_BlinkNoise_Koala"), 1);
  Frames(40);
  EXPECT_EQ(Playing(), "swing") << "the loop is queued after the variation";
}

TEST_F(DinosaursAnimationTest, PickUpTouchesThenFliesAndTheFirstVariationDueIsSkipped) {
  // The message is handled during the call, so "touch" can be checked with no frame in between.
  // The flying loop is already chosen but waits behind the touch, and shows after the 40 frames.
  koala->SendMessage("OnStartDrag");
  EXPECT_EQ(Playing(), "touch");
  EXPECT_EQ(anim->normalAnimation, Animation::Flying);
  EXPECT_EQ(anim->randomAnimation, Animation::FlyingBlink);
  EXPECT_TRUE(anim->isInvalidRandomAnimation);
  Frames(40);
  EXPECT_EQ(Playing(), "flying");
  // The pending timer (started at the first frame) comes due within 6 s and is skipped; the
  // next one plays, still while carried.
  for (int i = 0; i < 60 * 6; ++i) Frames(1);
  // By now about 401 frames, or 6.7 seconds, have run. The first timer fell due between 4 and 6
  // seconds and the next cannot before 8, so an empty list proves the first was skipped without an
  // announcement. The skip also clears the flag.
  EXPECT_TRUE(TimedAnimations::Times().empty()) << "the first variation after a pick-up is skipped";
  EXPECT_FALSE(anim->isInvalidRandomAnimation);
  // The skipped timer came due by 6 seconds at the latest, so the next is due by about 12. Waiting
  // 6.1 seconds more reaches about 12.8.
  ASSERT_TRUE(RunToNextVariation(6.1f));
  EXPECT_EQ(Playing(), "flying_blink");
}

TEST_F(DinosaursAnimationTest, UnderWaterTheBlinkStillPlaysAndIsAnnouncedButMakesNoNoise) {
  koala->SendMessage("OnGoingUnderWater");
  EXPECT_EQ(Playing(), "underwater");
  EXPECT_EQ(CountFired("SfxCustom_UnderWater_Koala"), 1);
  ASSERT_TRUE(RunToNextVariation());
  EXPECT_EQ(Playing(), "underwater_blink");
  // The noise belongs to the blink above water. The announcement below is separate from it and is
  // still sent once.
  EXPECT_EQ(CountFired("SfxCustom_BlinkNoise_Koala"), 0);
  EXPECT_EQ(TimedAnimations::Times().size(), 1u);
}

TEST_F(DinosaursAnimationTest, EachMessageSetsItsSituation) {
  struct Step {
    std::string message;
    Animation normal, random;
    std::string playing;
    std::vector<std::string> fired;
  };
  // The steps run in order on one koala, and each starts from the state the last one left. The
  // first OnStartDrag keeps the underwater pair because the koala is submerged, while the later
  // ones choose flying. The picture steps change the loop and leave the variation alone.
  const std::vector<Step> steps = {
      {"OnGoingUnderWater", Animation::Underwater, Animation::UnderwaterBlink, "underwater", {"SfxCustom_UnderWater_Koala"}},
      {"OnStartDrag", Animation::Underwater, Animation::UnderwaterBlink, "touch", {}},
      {"OnStopDrag", Animation::Swing, Animation::SwingBlink, "swing", {"SfxCustom_ReleasingUnderwater_Koala"}},
      {"OnLeavingUnderWater", Animation::Flying, Animation::FlyingBlink, "flying", {}},
      {"OnStartDrag", Animation::Flying, Animation::FlyingBlink, "touch", {}},
      {"OnStopDrag", Animation::Swing, Animation::SwingBlink, "swing", {}},
      {"BeforeTakingPicture", Animation::Happy, Animation::SwingBlink, "happy", {}},
      {"AfterTakingPicture", Animation::Swing, Animation::SwingBlink, "swing", {}},
      {"OnStartDrag", Animation::Flying, Animation::FlyingBlink, "touch", {}},
      {"OnStartStackable", Animation::Swing, Animation::SwingBlink, "swing", {}},
      {"OnStopStackable", Animation::Swing, Animation::SwingBlink, "swing", {}},
      {"OnGrandFinale", Animation::Happy, Animation::SwingBlink, "happy", {}},
  };
  // No frames run between steps, so a queued loop never gets to replace "touch", and no timer can
  // add a noise.
  for (const Step& s : steps) {
    AudioBank::ClearFired();
    // SendMessage returns how many handlers took the message, so a message that nobody handles
    // fails here instead of passing on unchanged state.
    EXPECT_GE(koala->SendMessage(s.message), 1) << s.message;
    EXPECT_EQ(anim->normalAnimation, s.normal) << s.message;
    EXPECT_EQ(anim->randomAnimation, s.random) << s.message;
    EXPECT_EQ(Playing(), s.playing) << s.message;
    std::vector<std::string> fired;
    // Leaves out the release and water-entry sounds, which the checker test covers in part, so
    // that the expected lists hold the remaining ones. "SfxCustom_ReleasingUnderwater_Koala"
    // matches neither pattern and stays.
    for (const auto& f : AudioBank::fired())
      if (f.find("AnimalIsReleased") == std::string::npos && f.find("AnimalGoes") == std::string::npos) fired.push_back(f);
    EXPECT_EQ(fired, s.fired) << s.message;
  }
  // The loop saved before a picture is used up when it is restored. The finale also plays "happy"
  // but saves nothing, so the value is still None at the end.
  EXPECT_EQ(anim->previousNormalAnimation, Animation::None);
}

TEST_F(DinosaursAnimationTest, APictureWithoutABeforeKeepsWhatPlaysAndWarns) {
  engine::LogCapture log;
  koala->SendMessage("AfterTakingPicture");
  // With nothing saved, the restore copies None into the loop. None gives no playable name, so the
  // skeleton keeps "swing" and the attempt is logged as a warning, not an error.
  EXPECT_EQ(anim->normalAnimation, Animation::None);
  EXPECT_EQ(Playing(), "swing");
  EXPECT_GE(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  ASSERT_TRUE(RunToNextVariation());
  EXPECT_EQ(Playing(), "swing_blink") << "the variation plays; the empty loop queued after it is refused";
}

TEST_F(DinosaursAnimationTest, AColourModifierSuffixesEveryNameUntilReset) {
  // Changing the modifier restarts the current loop under its new name at once, without waiting
  // for the next message.
  anim->ModifyColorWith("green");
  EXPECT_EQ(Playing(), "swing_green");
  koala->SendMessage("OnStartDrag");
  EXPECT_EQ(Playing(), "touch_green");
  Frames(40);
  EXPECT_EQ(Playing(), "flying_green");
  koala->SendMessage("ResetColor");
  EXPECT_EQ(Playing(), "flying");
  // Must hold no value at all, since an empty string would still yield names such as "flying_".
  EXPECT_FALSE(anim->animations.modifier.has_value());
  // The same method is reached by message here, with the colour passed as a string argument.
  koala->SendMessage("ModifyColorWith", std::string("green"));
  EXPECT_EQ(anim->animations.modifier.value_or(""), "green");
}

TEST_F(DinosaursAnimationTest, TheCheckerAnnouncesEachCrossingOnceAndTheStateSoundsIt) {
  engine::Object* eyes = world().Find("Koala/Eyes");
  ASSERT_NE(eyes, nullptr);
  auto* checker = koala->GetComponent<zoravel::DinosaursUnderwaterChecker>();
  // The checker goes by the height of the eyes, not of the root, so the test measures the gap
  // between them once and reuses it.
  const float offset = eyes->transform().position().y - koala->transform().position().y;
  // Moves the root so that the eyes land at y. If the eyes were 0.5 above the root, asking for
  // -3.1 would put the root at -3.6. This holds while the koala is neither turned nor scaled.
  auto eyesAt = [&](float y) {
    engine::Vec3 p = koala->transform().position();
    koala->transform().SetPosition({p.x, y - offset, p.z});
  };
  // The edge case: eyes exactly at the level count as above, and -3.2 is just under it.
  eyesAt(-3.1f);
  Frames(2);
  EXPECT_FALSE(checker->isUnderwater) << "at the sea level is above";
  eyesAt(-3.2f);
  Frames(3);
  EXPECT_TRUE(checker->isUnderwater);
  EXPECT_TRUE(anim->isUnderwater);
  eyesAt(-1);
  Frames(3);
  EXPECT_FALSE(checker->isUnderwater);
  // Several frames were spent on each side, yet one message came per crossing, so the checker
  // reports changes and not the state itself.
  EXPECT_EQ(TimedAnimations::Crossings(), (std::vector<std::string>{"OnGoingUnderWater", "OnLeavingUnderWater"}));
  std::vector<std::string> sounds;
  for (const auto& f : AudioBank::fired())
    if (f.find("BlinkNoise") == std::string::npos) sounds.push_back(f);
  // The order matters in this comparison: two sounds for going under, then two for coming out, the
  // general release before the one named after the animal.
  EXPECT_EQ(sounds, (std::vector<std::string>{"SfxCustom_AnimalGoesUnderwater_Koala", "SfxCustom_UnderWater_Koala",
                                              "SfxCustom_AnimalIsReleasedUnderwater",
                                              "SfxCustom_AnimalIsReleasedUnderwater_Koala"}));
  EXPECT_EQ(Playing(), "flying") << "floating up";
}

TEST_F(DinosaursAnimationTest, ACarriedDinosaurTurnsUpright) {
  auto* state = koala->GetComponent<zoravel::DinosaurState>();
  koala->transform().SetRotation(engine::Quat::FromZ(-30));
  koala->SendMessage("OnStartDrag");
  EXPECT_TRUE(state->isDragging);
  Frames(1);
  // One carried frame turns it 1.5 degrees, from -30 to -28.5. ZDegrees reports angles from 0 up
  // to 360, so the expected value is written as 331.5.
  EXPECT_NEAR(koala->transform().rotation().ZDegrees(), 360 - 28.5, 0.05);
  koala->SendMessage("OnStopDrag");
  // Once dropped it keeps its tilt: three more frames leave the angle unchanged, so the turning
  // depends on the drag.
  Frames(3);
  EXPECT_NEAR(koala->transform().rotation().ZDegrees(), 360 - 28.5, 0.05);
}

TEST_F(DinosaursAnimationTest, BubblesRiseFromTheMouthOnTheMouthEvent) {
  auto* handler = koala->GetComponent<zoravel::AnimalSkeletonEventsHandler>();
  engine::ParticleSystem* bubbles = handler->workingBubbles.get();
  ASSERT_NE(bubbles, nullptr);
  // The emitter is a child of the koala, so it travels with the animal and is made in advance,
  // silent until the mouth opens.
  EXPECT_EQ(bubbles->transform().parent(), &koala->transform());
  EXPECT_FLOAT_EQ(bubbles->transform().localScale().x, 1.2f);
  EXPECT_FALSE(bubbles->isPlaying());
  handler->OnAnimationEvent("Step");
  EXPECT_FALSE(bubbles->isPlaying()) << "other events are not the mouth's";
  skeleton->SetAnimation(0, "underwater_blink", false);  // opens the mouth at 0.25 s
  // Half a second of frames, which passes the event at 0.25 seconds with room to spare.
  Frames(30);
  EXPECT_TRUE(bubbles->isPlaying());
  const engine::Vec3 mouth = world().Find("Koala/Mouth")->transform().position();
  EXPECT_NEAR(bubbles->transform().position().x, mouth.x, 1e-4);
  EXPECT_NEAR(bubbles->transform().position().y, mouth.y, 1e-4);
}

TEST_F(DinosaursAnimationTest, NoMouthOrNoTemplateMeansNoBubblesAndNoCrash) {
  // Created before the two animals so that warnings from their setup are captured too.
  engine::LogCapture log;
  engine::Object* noMouth = world().Instantiate("DinoCritter");
  ASSERT_NE(noMouth->transform().Find("Mouth"), nullptr);
  // The mouth is removed, and the other animal's template renamed, before the first frame runs,
  // because the handler looks both up after Instantiate returns. Doing it later would leave the
  // references already found.
  world().DestroyImmediate(&noMouth->transform().Find("Mouth")->object());
  engine::Object* noTemplate = world().Instantiate("DinoCritter");
  noTemplate->GetComponent<zoravel::AnimalSkeletonEventsHandler>()->bubbles.name = "NoSuchBubbles";
  Frames(1);
  auto* a = noMouth->GetComponent<zoravel::AnimalSkeletonEventsHandler>();
  auto* b = noTemplate->GetComponent<zoravel::AnimalSkeletonEventsHandler>();
  EXPECT_EQ(a->mouth.get(), nullptr);
  // A missing mouth does not stop the emitter from being made. It simply never starts, as there is
  // no place to put it.
  ASSERT_NE(a->workingBubbles.get(), nullptr);
  a->OnAnimationEvent("open_mouth");
  EXPECT_FALSE(a->workingBubbles.get()->isPlaying());
  EXPECT_EQ(b->workingBubbles.get(), nullptr);
  // Must return quietly with no emitter at all. The missing template is reported by name in the
  // log, below error level.
  b->OnAnimationEvent("open_mouth");
  EXPECT_TRUE(log.Contains("NoSuchBubbles"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
