// The shipped sounds: every event the game can fire has a sound in assets/sounds/bank.json, every
// clip named there exists and decodes, and every clip is soft enough for a small child's ears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/audio/audio_bank.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/sound_events.h"
#include "game/sound/skeleton_sound_events.h"
#include "support/world_fixture.h"

using namespace zoravel;

using engine::AudioBank;
using engine::AudioClips;

namespace {

// The animal kinds of the levels, as their objects are named.
const char* const kKinds[] = {"Brontosaurus", "Triceratops", "Glyptodon", "Spinosaurus", "Elasmosaurus",
                              "Stegosaurus",  "Mammouth",    "TRex",      "Kangaroo",    "Kiwi",
                              "Echidna",      "Koala",       "Wombat",    "Platypus",    "Lemur",
                              "Chamaleon",    "Elephant",    "Crocodile", "Zebra",       "Hippo",
                              "Giraffe",      "Flamingo",    "Rhino",     "Lion"};

class SoundContentTest : public testing_support::WorldTest {
 protected:
  SoundContentTest() : WorldTest(testing_support::GameAssets()) {}

  // The name resolves to an entry whose clips all play; an entry may instead only steer music.
  static void ExpectSound(const std::string& name) {
    const engine::BankEvent* e = AudioBank::Resolve(name);
    ASSERT_NE(e, nullptr) << name << " has no sound";
    if (e->group.clips.empty()) {
      EXPECT_FALSE(e->actions.empty()) << name;
    }
    for (const std::string& clip : e->group.clips) EXPECT_TRUE(AudioClips::Load(clip)) << name << ": " << clip;
  }
};

TEST_F(SoundContentTest, BankLoadsWithoutComplaint) {
  engine::LogCapture log;
  ASSERT_TRUE(AudioBank::Load());
  EXPECT_TRUE(AudioBank::loadErrors().empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.Text();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Text();
}

TEST_F(SoundContentTest, EverySoundEventHasASoundForEveryAnimal) {
  engine::Object* o = world().CreateObject("Menu");
  for (int i = 0; i < kSoundEventCount; ++i) {
    const auto evt = static_cast<SoundEvent>(i);
    ExpectSound(SoundEvents::EventName(evt, o, false));
    for (const char* kind : kKinds) {
      o->name = kind;
      ExpectSound(SoundEvents::EventName(evt, o, true));
    }
    o->name = "Daisy";  // a flower, or any object without a sound of its own
    ExpectSound(SoundEvents::EventName(evt, o, true));
  }
}

TEST_F(SoundContentTest, EveryAnimalHasItsOwnVoiceWhereItSpeaks) {
  // Idle noises and skeleton calls are the animal's own, not the shared fallback.
  for (const char* kind : kKinds) {
    const engine::BankEvent* blink = AudioBank::Resolve(std::string("SfxCustom_BlinkNoise_") + kind);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->name, std::string("SfxCustom_BlinkNoise_") + kind);
    for (const char* file : {"touch.wav", "idle.wav", "final.wav", "step.wav"})
      EXPECT_TRUE(AudioClips::Load(std::string("animals/") + kind + "/" + file)) << kind << " " << file;
  }
}

TEST_F(SoundContentTest, EverySkeletonEventHasASound) {
  for (int i = 0; i < SkeletonSoundEvents::kEventNameCount; ++i) {
    const std::string e = SkeletonSoundEvents::kEventNames[i];
    ExpectSound(e);  // an animal without animalName
    for (const char* kind : kKinds) {
      ExpectSound(std::string(kind) + "_" + e);
      EXPECT_EQ(AudioBank::Resolve(std::string(kind) + "_" + e)->name, std::string(kind) + "_" + e);
    }
    ExpectSound("Nautilus_" + e);  // a creature without its own entry
  }
}

TEST_F(SoundContentTest, EveryClipIsSoftAndUnclipped) {
  namespace fs = std::filesystem;
  const fs::path root = engine::Assets::Path("sounds");
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".wav") continue;
    const std::string name = fs::relative(entry.path(), root).generic_string();
    auto clip = AudioClips::Load(name);
    ASSERT_TRUE(clip) << name;
    ++count;
    EXPECT_EQ(clip->sampleRate, 22050) << name;
    EXPECT_GT(clip->length(), 0.05f) << name;
    EXPECT_LT(clip->length(), 12.0f) << name;
    int peak = 0;
    double sum = 0;
    for (int16_t s : clip->samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      sum += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>(clip->samples.size())) / 32768.0;
    // At most half of full scale (-6 dBFS), far from clipping; audible, but never loud.
    EXPECT_LE(peak, 16384) << name;
    EXPECT_GT(peak, 3000) << name;
    EXPECT_LT(rms, 0.2) << name;
  }
  EXPECT_GT(count, 100);
}

TEST_F(SoundContentTest, EveryClipTheBankNamesExists) {
  // Looked up through patterns too: a typo in any clip name would show here.
  std::set<std::string> names;
  for (int i = 0; i < kSoundEventCount; ++i)
    names.insert(SoundEvents::EventName(static_cast<SoundEvent>(i), nullptr, false));
  for (const std::string& n : names) ExpectSound(n);
  const auto text = engine::Assets::ReadText(engine::Assets::Path("sounds/bank.json"));
  ASSERT_TRUE(text);
  const auto bank = nlohmann::json::parse(*text);
  for (auto it = bank["events"].begin(); it != bank["events"].end(); ++it) {
    for (const auto& c : it.value().value("clips", nlohmann::json::array()))
      EXPECT_TRUE(AudioClips::Load(c.get<std::string>())) << it.key();
    if (it.value().contains("playlist")) {
      const auto& p = it.value()["playlist"];
      for (const auto& c : p.value("clips", nlohmann::json::array()))
        EXPECT_TRUE(AudioClips::Load(c.get<std::string>())) << it.key();
    }
  }
}

}  // namespace
