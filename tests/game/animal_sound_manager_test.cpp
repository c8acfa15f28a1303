// The animals' own voices: which clip plays on which occasion, how loud, and the finale's loop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "engine/audio/audio_clip.h"
#include "game/animals/animal_identifier.h"
#include "game/animals/animal_state.h"
#include "game/sound/animal_sound_manager.h"
#include "support/world_fixture.h"

namespace {

using engine::Audio;
using engine::Vec2;
using zoravel::AnimalSoundManager;

// A distance that lands exactly on a step already counts as the quieter side: 1.19 half widths
// still gives 1, while 1.2 gives 0.5, and 3.2 gives silence.
TEST(AnimalVoiceRulesTest, LoudnessStepsAtOnePointTwoTwoPointTwoAndThreePointTwoHalfWidths) {
  struct Case {
    float widths;
    float volume;
  };
  // Half the width seen by a camera of orthographic size 5 at 16:9, about 8.89 units. The table is
  // in half widths, so 1.2 stands for a distance of about 10.67.
  const float e = 5.0f * 16 / 9;
  const Case cases[] = {{0, 1},      {1.19f, 1},    {1.2f, 0.5f}, {1.5f, 0.5f}, {2.19f, 0.5f},
                        {2.2f, 0.3f}, {3.19f, 0.3f}, {3.2f, 0},   {10, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(AnimalSoundManager::VolumeAt(c.widths * e, e), c.volume) << c.widths;
}

TEST(AnimalVoiceRulesTest, ImpactsAtExactlyAThresholdAreSilent) {
  struct Case {
    float speed;
    std::string clip;
  };
  // Both limits are exclusive on both sides. With 8 and 12, a speed of 10 is soft and 12.5 is
  // hard, but 8 and 12 themselves yield an empty name, so a hit at exactly 12 is silent although
  // slower and faster ones sound.
  const Case boat[] = {{0, ""}, {7.9f, ""}, {8, ""}, {10, "soft"}, {12, ""}, {12.5f, "hard"}, {100, "hard"}};
  for (const Case& c : boat) EXPECT_EQ(AnimalSoundManager::ImpactClip(c.speed, 8, 12, "soft", "hard"), c.clip) << c.speed;
  const Case animal[] = {{8, ""}, {8.1f, "soft"}, {16, ""}, {16.1f, "hard"}};
  for (const Case& c : animal) EXPECT_EQ(AnimalSoundManager::ImpactClip(c.speed, 8, 16, "soft", "hard"), c.clip) << c.speed;
}

// One decimal, rounded rather than cut: 0.96 becomes "1.0" and 12.34 becomes "12.3". Not-a-number
// is shown as "0.0" so the display never prints "nan".
TEST(AnimalVoiceRulesTest, TheSpeedDisplayIsLocaleFreeTenths) {
  EXPECT_EQ(AnimalSoundManager::SpeedText(12.34f), "12.3");
  EXPECT_EQ(AnimalSoundManager::SpeedText(0), "0.0");
  EXPECT_EQ(AnimalSoundManager::SpeedText(0.96f), "1.0");
  EXPECT_EQ(AnimalSoundManager::SpeedText(std::numeric_limits<float>::quiet_NaN()), "0.0");
}

class AnimalSoundManagerTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    camObject = world().CreateObject("Main Camera");
    // The tag is what a voice without its own camera falls back on; the test without a camera has
    // to take it away from every camera.
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition({0, 0, -10});
    camera = camObject->AddComponent<engine::Camera>();
  }
  // An animal floating in space (no gravity) with a voice of distinct clips.
  AnimalSoundManager* MakeAnimal(const std::string& name, engine::Vec3 at, bool withState = false) {
    engine::Object* o = world().CreateObject(name);
    o->transform().SetPosition(at);
    auto* b = o->AddComponent<engine::Rigidbody2D>();
    // Without gravity the velocity a test sets is the speed the voice sees, frame after frame.
    b->gravityScale = 0;
    o->AddComponent<engine::BoxCollider2D>();
    o->AddComponent<engine::AudioSource>();
    if (withState) o->AddComponent<zoravel::AnimalState>();
    auto* v = o->AddComponent<AnimalSoundManager>();
    v->mainCamera = camera;
    v->touchSound = "tone_a.wav";
    v->goingUnderWaterSound = "tone_b.wav";
    v->timedEventUnderWaterSound = "tone_c.wav";
    v->timedEventAboveWaterSound = "music_a.wav";
    // No other occasion uses music_b.wav, so the tests below can pick out or leave out the throw
    // sound by its clip name alone.
    v->thrownSound = "music_b.wav";
    v->animalVSAnimal1Sound = "voice/animal_soft.wav";
    v->animalVSAnimal2Sound = "voice/animal_hard.wav";
    v->animalVSBoat1Sound = "voice/boat_soft.wav";
    v->animalVSBoat2Sound = "voice/boat_hard.wav";
    v->animalFinalSound = "tone_c.wav";
    return v;
  }
  // Reads the shared list of played sounds, which keeps growing until ClearPlayed, and keeps the
  // order of play. Filtering by origin leaves out what other objects played.
  static std::vector<std::string> Clips(const std::string& origin) {
    std::vector<std::string> out;
    for (const auto& p : Audio::played())
      if (p.origin == origin) out.push_back(p.clip);
    return out;
  }

  engine::Object* camObject = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(AnimalSoundManagerTest, EachOccasionPlaysItsOneClipAtARandomVolumeWithinTheCeiling) {
  struct Case {
    std::string message;
    std::string clip;
  };
  // One animal goes through the whole table, so the order of the rows matters: OnTimedAnimation
  // gives music_a.wav above water, tone_c.wav after OnGoingUnderWater, and music_a.wav again after
  // OnLeavingUnderWater.
  AnimalSoundManager* v = MakeAnimal("Lion", {0, 0, 0});
  Frames(1);
  const Case cases[] = {{"OnStartDrag", "tone_a.wav"},      {"OnStopDrag", ""},
                        {"OnTimedAnimation", "music_a.wav"}, {"OnGoingUnderWater", "tone_b.wav"},
                        {"OnTimedAnimation", "tone_c.wav"},  {"OnLeavingUnderWater", ""},
                        {"OnTimedAnimation", "music_a.wav"}};
  for (const Case& c : cases) {
    Audio::ClearPlayed();
    v->object().SendMessage(c.message);
    if (c.clip.empty()) {
      EXPECT_TRUE(Audio::played().empty()) << c.message;
      continue;
    }
    ASSERT_EQ(Audio::played().size(), 1u) << c.message;
    EXPECT_EQ(Audio::played()[0].clip, c.clip) << c.message;
    EXPECT_EQ(Audio::played()[0].origin, "Lion");
    // The animal sits right under the camera, where the ceiling is 1, so the random factor of 0.5
    // to 1 shows through unchanged.
    EXPECT_GE(Audio::played()[0].volume, 0.5f) << c.message;
    EXPECT_LE(Audio::played()[0].volume, 1.0f) << c.message;
  }
}

TEST_F(AnimalSoundManagerTest, TheDistanceFromTheCameraCapsTheVolume) {
  struct Case {
    float widths;
    float low, high;
  };
  const float e = camera->orthographicSize * camera->aspect();
  // The ranges are the ceiling times the random factor of 0.5 to 1: at 1.5 half widths the ceiling
  // is 0.5, giving 0.25 to 0.5, and at 3 it is 0.3, giving 0.15 to 0.3.
  const Case cases[] = {{0.5f, 0.5f, 1}, {1.5f, 0.25f, 0.5f}, {3, 0.15f, 0.3f}, {3.3f, 0, 0}};
  for (const Case& c : cases) {
    AnimalSoundManager* v = MakeAnimal("Zebra", {c.widths * e, 0, 0});
    // The ceiling is worked out while frames run, so the new animal needs one before its message
    // is sent.
    Frames(1);
    Audio::ClearPlayed();
    v->object().SendMessage("OnStartDrag");
    // Even at 3.3 half widths, where the volume is 0, the play is still recorded: too far away
    // means an inaudible sound, not a skipped one.
    ASSERT_EQ(Audio::played().size(), 1u) << c.widths;
    EXPECT_GE(Audio::played()[0].volume, c.low - 1e-6f) << c.widths;
    EXPECT_LE(Audio::played()[0].volume, c.high + 1e-6f) << c.widths;
    world().DestroyImmediate(&v->object());
  }
}

TEST_F(AnimalSoundManagerTest, AFastFreeAnimalWhoopsOncePerThrow) {
  AnimalSoundManager* v = MakeAnimal("Giraffe", {0, 0, 0});
  auto* body = v->GetComponent<engine::Rigidbody2D>();
  auto* display = world().CreateObject("Speed")->AddComponent<engine::Text>();
  v->velocity = display;
  Frames(1);
  body->SetVelocity({25, 0});
  // The animal stays fast for all 20 frames and still makes one sound, because isThrown holds back
  // repeats until the speed has dropped again.
  Frames(20);
  EXPECT_EQ(Clips("Giraffe"), std::vector<std::string>{"music_b.wav"});
  EXPECT_EQ(display->text, "25.0") << "the optional speed display";
  EXPECT_TRUE(v->isThrown);
  // Slowing to 1 ends the throw and clears isThrown. Without this step the second burst would
  // count as the same throw and stay silent.
  body->SetVelocity({1, 0});
  Frames(2);
  EXPECT_FALSE(v->isThrown);
  // Moving left at 30 counts like moving right: the magnitude of the velocity decides, not its
  // sign.
  body->SetVelocity({-30, 0});
  Frames(2);
  EXPECT_EQ(Clips("Giraffe"), (std::vector<std::string>{"music_b.wav", "music_b.wav"}));
}

TEST_F(AnimalSoundManagerTest, NoThrowSoundWhileCarriedUnderWaterOrStacked) {
  const std::vector<std::string> blockers = {"OnStartDrag", "OnGoingUnderWater", "OnStartStackable"};
  for (const std::string& blocker : blockers) {
    AnimalSoundManager* v = MakeAnimal("Hippo", {0, 0, 0});
    Frames(1);
    v->object().SendMessage(blocker);
    // Cleared after the blocker, since picking up and going under water have sounds of their own.
    // The speed of 40 is well above the 25 that sets off the sound for a free animal.
    Audio::ClearPlayed();
    v->GetComponent<engine::Rigidbody2D>()->SetVelocity({40, 0});
    Frames(10);
    for (const auto& clip : Clips("Hippo")) EXPECT_NE(clip, "music_b.wav") << blocker;
    world().DestroyImmediate(&v->object());
  }
}

TEST_F(AnimalSoundManagerTest, ImpactsPlayTheSpeedsClipAtFullCeilingAgainstTheBoatAndAnimalsOnly) {
  struct Case {
    std::string other;
    bool otherIsAnimal;
    float speed;
    std::string clip;
  };
  // Speeds are chosen around the limits: 10 is soft for both, 14 is already hard for the boat, and
  // an animal needs more, here 20. The rock is built just like the boat apart from its name, so
  // its silence shows that the name matters.
  const Case cases[] = {
      {"Boat", false, 10, "voice/boat_soft.wav"},     {"Boat", false, 14, "voice/boat_hard.wav"}, {"Boat", false, 5, ""},
      {"Rhino", true, 10, "voice/animal_soft.wav"}, {"Rhino", true, 20, "voice/animal_hard.wav"}, {"Rock", false, 20, ""},
  };
  for (const Case& c : cases) {
    engine::Object* other = world().CreateObject(c.other);
    other->transform().SetPosition({0, -2, 0});
    other->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Static;
    other->AddComponent<engine::BoxCollider2D>()->size = {6, 1};
    if (c.otherIsAnimal) other->AddComponent<zoravel::AnimalState>();
    AnimalSoundManager* v = MakeAnimal("Lion", {0, 0, 0});
    Frames(1);
    if (c.otherIsAnimal) {  // a free animal, no longer the waiting trigger
      other->GetComponent<engine::Collider2D>()->isTrigger = false;
      // Its first frame as a waiting animal made the body kinematic, so it is made static again to
      // stand still like the other obstacles.
      other->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Static);
    }
    Audio::ClearPlayed();
    v->GetComponent<engine::Rigidbody2D>()->SetVelocity({0, -c.speed});
    Frames(20);
    std::vector<std::string> impacts;
    float volume = -1;
    // The throw clip is left out because the flight towards the obstacle can be fast enough to set
    // it off as well; what remains are the impacts.
    for (const auto& p : Audio::played())
      if (p.origin == "Lion" && p.clip != "music_b.wav") {
        impacts.push_back(p.clip);
        volume = p.volume;
      }
    if (c.clip.empty()) {
      EXPECT_TRUE(impacts.empty()) << c.other << " " << c.speed;
    } else {
      EXPECT_EQ(impacts, std::vector<std::string>{c.clip}) << c.other << " " << c.speed;
      EXPECT_FLOAT_EQ(volume, 1.0f) << "impacts are not randomised";
    }
    // Both objects go before the next row, or the next animal would start on top of the old one
    // and hit the old obstacle.
    world().DestroyImmediate(&v->object());
    world().DestroyImmediate(other);
  }
}

TEST_F(AnimalSoundManagerTest, FinalModeOnlyCelebratesEveryTwoToFourSecondsAtTheFrozenLoudness) {
  AnimalSoundManager* v = MakeAnimal("Elephant", {0, 0, 0});
  v->animalFinalSound = "final.wav";
  const float e = camera->orthographicSize * camera->aspect();
  camObject->transform().SetPosition({-1.5f * e, 0, -10});  // the animal is 1.5 half widths away
  Frames(2);
  EXPECT_FLOAT_EQ(v->maxVolume, 0.5f);
  v->InFinalModeState = true;
  v->PlayFinalSound();
  // A ceiling still being measured would now change, first to 1 with the camera back over the
  // animal, then downwards as it flies off at 40 units a second. The later checks for 0.5
  // therefore prove that it is frozen.
  camObject->transform().SetPosition({0, 0, -10});
  Audio::ClearPlayed();
  engine::LogCapture log;  // "final.wav" does not exist: only the attempts are counted below
  v->object().SendMessage("OnStartDrag");
  v->object().SendMessage("OnTimedAnimation");
  v->GetComponent<engine::Rigidbody2D>()->SetVelocity({40, 0});
  // 117 frames are 1.95 s, just short of the shortest pause of 2 s. The drag, the timed event and
  // the speed of 40 would each make a sound outside final mode.
  Frames(60 * 2 - 3);
  EXPECT_TRUE(Audio::played().empty()) << "nothing but the celebration, and not before 2 s";
  v->GetComponent<engine::Rigidbody2D>()->SetVelocity({0, 0});
  // The running loop reads the field each time it plays, so a clip set after PlayFinalSound is
  // used from the next celebration on.
  v->animalFinalSound = "tone_c.wav";
  std::vector<double> times;
  for (int i = 0; i < 60 * 20; ++i) {
    const size_t before = Audio::played().size();
    Frames(1);
    if (Audio::played().size() > before) {
      times.push_back(Audio::played().back().time);
      EXPECT_EQ(Audio::played().back().clip, "tone_c.wav");
      EXPECT_GE(Audio::played().back().volume, 0.25f - 1e-6f);
      EXPECT_LE(Audio::played().back().volume, 0.5f + 1e-6f) << "the loudness of the moment final mode began";
    }
  }
  // With pauses of at most about 4.03 s, and 1.95 s of the first one already over, five
  // celebrations fit into the 20 s even in the slowest case.
  ASSERT_GE(times.size(), 5u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 2.0 - 1e-6);
    // Two frames of slack, because a pause that runs out between frames is noticed at the next
    // one.
    EXPECT_LE(times[i] - times[i - 1], 4.0 + 2.0 / 60);
  }
  EXPECT_FLOAT_EQ(v->maxVolume, 0.5f);
}

TEST_F(AnimalSoundManagerTest, WithoutCameraFullLoudnessWithoutEmitterSilenceNeverACrash) {
  engine::LogCapture log;
  // At 500 units a measured distance would mean silence, so a ceiling of 1 shows that none was
  // measured.
  AnimalSoundManager* noCamera = MakeAnimal("Crocodile", {500, 0, 0});
  noCamera->mainCamera = nullptr;  // and no camera in the scene to fall back on
  for (auto* cam : world().FindObjectsOfType<engine::Camera>()) cam->object().tag = "Untagged";
  engine::Object* mute = world().CreateObject("Flamingo");
  mute->AddComponent<engine::Rigidbody2D>()->gravityScale = 0;
  auto* silent = mute->AddComponent<AnimalSoundManager>();
  silent->touchSound = "tone_a.wav";
  Frames(2);
  EXPECT_FLOAT_EQ(noCamera->maxVolume, 1);
  EXPECT_TRUE(log.Contains("AnimalSoundManager on Crocodile: no camera"));
  EXPECT_TRUE(log.Contains("AnimalSoundManager on Flamingo: no sound emitter"));
  Audio::ClearPlayed();
  noCamera->object().SendMessage("OnStartDrag");
  mute->SendMessage("OnStartDrag");
  // The 5 s below outlast the longest pause of 4 s, so a celebration falls due on the object that
  // has no emitter.
  mute->SendMessage("GoInFinalMode");
  noCamera->touchSound.clear();
  noCamera->object().SendMessage("OnStartDrag");
  Frames(60 * 5);
  // Of the drag messages, one counts: the Flamingo has no emitter, and the second call to the
  // Crocodile comes after its clip name was emptied.
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_EQ(Audio::played()[0].origin, "Crocodile");
  EXPECT_GE(Audio::played()[0].volume, 0.5f);
}

}  // namespace

namespace {

class ShippedVoicesTest : public testing_support::WorldTest {
 protected:
  // Runs on the game's own assets instead of the test fixtures, so a missing or renamed sound file
  // shows up here.
  ShippedVoicesTest() : WorldTest(testing_support::GameAssets()) {}
};

TEST_F(ShippedVoicesTest, EverySavannaKindFindsItsTenClipsInTheShippedSounds) {
  const std::vector<std::string> kinds = {"Elephant", "Crocodile", "Zebra", "Hippo", "Giraffe", "Flamingo", "Rhino", "Lion"};
  for (const std::string& kind : kinds) {
    // ApplyShippedClips just fills in names from the kind, so a manager that belongs to no object
    // is enough.
    AnimalSoundManager v;
    v.ApplyShippedClips(kind);
    for (const std::string* clip :
         {&v.touchSound, &v.goingUnderWaterSound, &v.timedEventUnderWaterSound, &v.timedEventAboveWaterSound,
          &v.thrownSound, &v.animalVSAnimal1Sound, &v.animalVSAnimal2Sound, &v.animalVSBoat1Sound,
          &v.animalVSBoat2Sound, &v.animalFinalSound})
      EXPECT_TRUE(engine::AudioClips::Load(*clip) != nullptr) << kind << ": " << *clip;
    EXPECT_EQ(v.touchSound, "animals/" + kind + "/touch.wav");
  }
}

TEST_F(ShippedVoicesTest, AStartingVoiceTakesTheShippedClipsOfItsKindAndKeepsTheSceneOnes) {
  engine::Object* o = world().CreateObject("Animal");
  // The folder comes from this type, not from the object's name, which is "Animal" here.
  o->AddComponent<zoravel::AnimalIdentifier>()->type = zoravel::AnimalIdentifier::Type::Lion;
  auto* v = o->AddComponent<AnimalSoundManager>();
  v->useShippedClips = true;
  // Set before the first frame, when the shipped clips are filled in. A field that already has a
  // name keeps it, and the empty ones get the Lion's.
  v->thrownSound = "animals/call.wav";
  Frames(1);
  EXPECT_EQ(v->touchSound, "animals/Lion/touch.wav");
  EXPECT_EQ(v->animalFinalSound, "animals/Lion/final.wav");
  EXPECT_EQ(v->thrownSound, "animals/call.wav");
}

}  // namespace
