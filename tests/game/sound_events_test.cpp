// The game's sound events, skeleton sound events and splash choice, against the fixture bank.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/common/sound_events.h"
#include "game/sound/skeleton_sound_events.h"
#include "game/sound/water_sound_definition.h"
#include "support/world_fixture.h"

using namespace zoravel;

using engine::Audio;
using engine::AudioBank;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Fires game events and skeleton events and reads back two records: AudioBank::fired() holds the
// names that were asked for, Audio::played() the clips that started. A name without a sound
// therefore shows in the first record only. A game event's name is a prefix, the event and, on
// request, the object's name; a skeleton event has the animal's name in front instead. The splash
// tests need neither record, since ChooseSplash just returns an index into the water's own list of
// sounds.
class SoundEventsTest : public testing_support::WorldTest {};

TEST_F(SoundEventsTest, ValuesAndNamesAreTheGamesTwentyEvents) {
  // The position in this list is the number of the event, so an event inserted in the middle
  // shifts the later ones and fails the comparison.
  const char* names[] = {"Celebration", "Bang", "TouchOpen", "TouchClose", "UnderWater", "TouchMenu",
                         "Perturbation", "Clear", "Wrong", "Tap", "AnimalIsReleasedUnderwater",
                         "AnimalGoesUnderwater", "AnimalIsLeavingIsland", "RandomFadeOut", "RandomFadeIn",
                         "AnimalReadyToGoToTheIsland", "AnimalWontGoToTheIsland", "AnimalWentToTheIsland",
                         "BlinkNoise", "ReleasingUnderwater"};
  // Stops the build when kSoundEventCount changes and this list does not.
  static_assert(sizeof(names) / sizeof(names[0]) == kSoundEventCount);
  for (int i = 0; i < kSoundEventCount; ++i) EXPECT_EQ(SoundEventName(static_cast<SoundEvent>(i)), names[i]) << i;
  EXPECT_EQ(static_cast<int>(SoundEvent::BlinkNoise), 18);
  // The valid numbers are 0 to 19. The first one past the end and a negative one both give an
  // empty name.
  EXPECT_EQ(SoundEventName(static_cast<SoundEvent>(20)), "");
  EXPECT_EQ(SoundEventName(static_cast<SoundEvent>(-1)), "");
}

TEST_F(SoundEventsTest, FireEventWithAndWithoutTheObjectsName) {
  struct Case {
    bool withName;
    std::string event, clip;
  };
  engine::Object* koala = world().CreateObject("Koala");
  // The bank has an entry for the koala beside the plain one, with different clips, so the clip
  // shows which entry was used.
  for (const Case& c : {Case{true, "SfxCustom_BlinkNoise_Koala", "tone_a.wav"},
                        Case{false, "SfxCustom_BlinkNoise", "tone_b.wav"}}) {
    // Each pass expects exactly one sound, so the one from the pass before has to go first.
    Audio::ClearPlayed();
    SoundEvents::FireEvent(SoundEvent::BlinkNoise, koala, c.withName);
    ASSERT_EQ(Audio::played().size(), 1u) << c.event;
    EXPECT_EQ(Audio::played()[0].event, c.event);
    EXPECT_EQ(Audio::played()[0].clip, c.clip);
    // The origin is the object's name even when the event name was built without it.
    EXPECT_EQ(Audio::played()[0].origin, "Koala");
    EXPECT_EQ(AudioBank::fired().back(), c.event);
  }
}

TEST_F(SoundEventsTest, EventTheBankDoesNotKnowPlaysNothingQuietly) {
  engine::Object* o = world().CreateObject("WeatherBar");
  LogCapture log;
  SoundEvents::FireEvent(SoundEvent::Perturbation, o, false);
  // The plain SfxCustom_BlinkNoise has a clip in this bank, but the name with Wombat does not fall
  // back to it, so nothing plays.
  SoundEvents::FireEvent(SoundEvent::BlinkNoise, world().CreateObject("Wombat"), true);
  SoundEvents::FireEvent(static_cast<SoundEvent>(77), o, true);
  EXPECT_TRUE(Audio::played().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The number 77 stands for no event and never reaches the bank, while the two real events are
  // recorded although they have no sound.
  EXPECT_EQ(AudioBank::fired(), (std::vector<std::string>{"SfxCustom_Perturbation", "SfxCustom_BlinkNoise_Wombat"}));
}

TEST_F(SoundEventsTest, WithoutAnOriginTheEventKeepsItsPlainName) {
  // Asking for the object's name when there is no object just leaves the suffix off.
  EXPECT_EQ(SoundEvents::EventName(SoundEvent::Tap, nullptr, true), "SfxCustom_Tap");
  SoundEvents::FireEvent(SoundEvent::BlinkNoise, nullptr, true);
  EXPECT_EQ(AudioBank::fired().back(), "SfxCustom_BlinkNoise");
}

TEST_F(SoundEventsTest, SkeletonEventsBecomeAnimalSounds) {
  struct Case {
    std::string animalName, event, fired, clip;
  };
  // "Lion" with "Step" gives "Lion_Step". An empty animalName drops the underscore too, leaving
  // "Step". "Lion_Yawn" has no sound in the bank, so it is fired and nothing plays.
  const Case cases[] = {{"Lion", "Step", "Lion_Step", "tone_c.wav"},
                        {"", "Step", "Step", "tone_b.wav"},
                        {"Lion", "Yawn", "Lion_Yawn", ""}};
  for (const Case& c : cases) {
    Audio::ClearPlayed();
    engine::Object* o = world().CreateObject("Animal");
    auto* s = o->AddComponent<SkeletonSoundEvents>();
    s->animalName = c.animalName;
    Frames(1);
    s->OnSkeletonEvent(c.event);
    // eventName holds the full name that was fired, even when no clip belongs to it.
    EXPECT_EQ(s->eventName, c.fired);
    EXPECT_EQ(AudioBank::fired().back(), c.fired);
    if (c.clip.empty()) {
      EXPECT_TRUE(Audio::played().empty()) << c.fired;
    } else {
      ASSERT_EQ(Audio::played().size(), 1u) << c.fired;
      EXPECT_EQ(Audio::played()[0].clip, c.clip);
      EXPECT_EQ(Audio::played()[0].event, c.fired);
    }
  }
}

TEST_F(SoundEventsTest, SkeletonEventArrivesAsAMessageToo) {
  engine::Object* o = world().CreateObject("Lion");
  o->AddComponent<SkeletonSoundEvents>()->animalName = "Lion";
  // The result of 1 matches the one component on the object that takes this message.
  EXPECT_EQ(o->SendMessage("OnSkeletonEvent", engine::MessageArg(std::string("Step"))), 1);
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_EQ(Audio::played()[0].event, "Lion_Step");
}

TEST_F(SoundEventsTest, APlayingSkeletonsEventsAreHeard) {
  // The fixture critter's "swing" loop has "Step" events at 0.25 s and 0.75 s.
  engine::Object* o = world().Instantiate("Critter");
  ASSERT_NE(o, nullptr);
  o->AddComponent<SkeletonSoundEvents>()->animalName = "Lion";
  Frames(1);
  // Drops anything played in the first frame, so only the next 60 frames are counted.
  Audio::ClearPlayed();
  Frames(60);
  int steps = 0;
  for (const auto& p : Audio::played()) steps += p.event == "Lion_Step";
  // Sixty frames are one second, long enough to pass each of the two "Step" events once.
  EXPECT_EQ(steps, 2);
}

TEST_F(SoundEventsTest, SplashChoiceStaysInsideTheListAndAMissingSoundIsSilent) {
  // The one rule the water plays by: the definition's sound, none for -1, a random one without a
  // definition, and silence (logged) for a sound the water does not have.
  struct Case {
    // An empty optional stands for water without a definition, which is different from a
    // definition that asks for silence with -1.
    std::optional<int> position;
    int count;
    int expected;  // -2: any index below count
    bool warns;
  };
  // A warning is due only when the water has sounds and the position is not among them. Position 1
  // with a count of 0 is silent without one, so an empty list takes precedence over the range
  // check.
  const Case cases[] = {
      {-1, 3, WaterSoundDefinition::kSilent, false},  // falls in silently
      {0, 3, 0, false},
      {2, 3, 2, false},
      {3, 3, WaterSoundDefinition::kSilent, true},  // past the end: silent rather than reading past the list
      {-5, 3, WaterSoundDefinition::kSilent, true},
      {std::nullopt, 3, -2, false},  // no definition: random
      {1, 0, WaterSoundDefinition::kSilent, false},  // no splash sounds at all
      {std::nullopt, 0, WaterSoundDefinition::kSilent, false},
  };
  for (const Case& c : cases) {
    // The -99 is only a label in the failure message for the cases without a definition.
    SCOPED_TRACE(c.position.value_or(-99));
    // The random cases can give a different index on each call, so repeating them gives an index
    // outside the list more chances to show.
    for (int repeat = 0; repeat < 20; ++repeat) {
      // A new capture for each call makes the expected count one warning per call: the message has
      // to come each time, not just the first.
      LogCapture log;
      const int got = WaterSoundDefinition::ChooseSplash(c.position, c.count, "Sea");
      if (c.expected == -2) {
        EXPECT_GE(got, 0);
        EXPECT_LT(got, c.count);
      } else {
        EXPECT_EQ(got, c.expected);
      }
      EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0);
      if (c.warns) {
        EXPECT_TRUE(log.Contains("water \"Sea\"")) << log.Text();
      }
    }
  }
}

TEST_F(SoundEventsTest, SceneFieldsHaveTheirInitialValues) {
  engine::Object* o = world().CreateObject("o");
  auto* s = o->AddComponent<SkeletonSoundEvents>();
  EXPECT_EQ(s->animalName, "");
  EXPECT_EQ(s->eventName, "");
  // The lookup goes by the names as text, so a type or field registered under another name, or not
  // at all, comes back as null.
  const auto* info = engine::TypeRegistry::Get().Find("WaterSoundDefinition");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindField("SplashSoundPosition"), nullptr);
  // ASSERT ends the test on a null here, before the next line would follow the pointer.
  ASSERT_NE(engine::TypeRegistry::Get().Find("SkeletonSoundEvents"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Get().Find("SkeletonSoundEvents")->FindField("animalName"), nullptr);
}

}  // namespace
