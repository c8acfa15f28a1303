// The shipped sounds: every event the game can fire has a sound in assets/sounds/bank.json, every
// clip named there exists and decodes, and every clip is soft enough for a small child's ears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/animals/animal_identifier.h"
#include "game/common/sound_events.h"
#include "game/sound/skeleton_sound_events.h"
#include "support/world_fixture.h"

using namespace zoravel;

using engine::AudioBank;
using engine::AudioClips;

namespace {

// The herds of the levels, each kind as its objects are named.
struct Herd {
  const char* level;
  std::vector<const char*> kinds;
};
const Herd kHerds[] = {
    {"Savana", {"Elephant", "Crocodile", "Zebra", "Hippo", "Giraffe", "Flamingo", "Rhino", "Lion"}},
    {"Dinosaurs",
     {"Brontosaurus", "Triceratops", "Glyptodon", "Spinosaurus", "Elasmosaurus", "Stegosaurus", "Mammouth", "TRex"}},
    {"Australia", {"Kangaroo", "Kiwi", "Echidna", "Koala", "Wombat", "Platypus", "Lemur", "Chamaleon"}},
    {"Pole", {"Penguin", "PolarBear", "Seal", "Walrus", "ArcticFox", "SnowyOwl", "Reindeer", "Puffin"}},
};

std::vector<std::string> AllKinds() {
  std::vector<std::string> out;
  for (const Herd& h : kHerds) out.insert(out.end(), h.kinds.begin(), h.kinds.end());
  return out;
}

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
    for (const std::string& kind : AllKinds()) {
      o->name = kind;
      ExpectSound(SoundEvents::EventName(evt, o, true));
    }
    o->name = "Daisy";  // a flower, or any object without a sound of its own
    ExpectSound(SoundEvents::EventName(evt, o, true));
  }
}

TEST_F(SoundContentTest, EveryAnimalHasItsOwnVoiceWhereItSpeaks) {
  // Idle noises and skeleton calls are the animal's own, not the shared fallback.
  for (const std::string& kind : AllKinds()) {
    const engine::BankEvent* blink = AudioBank::Resolve("SfxCustom_BlinkNoise_" + kind);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->name, "SfxCustom_BlinkNoise_" + kind);
    for (const char* file : {"touch.wav", "idle.wav", "final.wav", "step.wav"})
      EXPECT_TRUE(AudioClips::Load("animals/" + kind + "/" + file)) << kind << " " << file;
  }
}

TEST_F(SoundContentTest, EveryKindOfAnimalBelongsToExactlyOneHerd) {
  // A kind left out of the herds above would go untested here, and so perhaps voiceless.
  std::multiset<std::string> listed;
  for (const std::string& kind : AllKinds()) listed.insert(kind);
  for (int i = 1; i < AnimalIdentifier::kTypeCount; ++i) {
    const std::string& kind = AnimalIdentifier::TypeName(static_cast<AnimalIdentifier::Type>(i));
    EXPECT_EQ(listed.count(kind), 1u) << kind;
  }
  EXPECT_EQ(listed.size(), static_cast<size_t>(AnimalIdentifier::kTypeCount - 1));
}

TEST_F(SoundContentTest, NoTwoKindsShareAVoice) {
  // Each clip of a kind differs from the same clip of every other kind: no voice is a copy.
  const std::vector<std::string> kinds = AllKinds();
  for (const char* file : {"touch.wav", "idle.wav", "final.wav", "step.wav"}) {
    std::vector<engine::ClipPtr> clips;
    for (const std::string& kind : kinds) {
      clips.push_back(AudioClips::Load("animals/" + kind + "/" + file));
      ASSERT_TRUE(clips.back()) << kind << " " << file;
    }
    for (size_t a = 0; a < kinds.size(); ++a)
      for (size_t b = a + 1; b < kinds.size(); ++b)
        EXPECT_NE(clips[a]->samples, clips[b]->samples) << kinds[a] << " and " << kinds[b] << " share " << file;
  }
}

TEST_F(SoundContentTest, EveryVoiceIsHeardFromStartToEnd) {
  // The calls stand with the other voices: loud enough to carry over the music, and never a long
  // silence inside (a call's syllables come close together).
  constexpr int kWindow = 441;  // 20 ms
  for (const std::string& kind : AllKinds()) {
    for (const char* file : {"touch.wav", "idle.wav", "final.wav"}) {
      const std::string name = "animals/" + kind + "/" + file;
      auto clip = AudioClips::Load(name);
      ASSERT_TRUE(clip) << name;
      double sum = 0;
      int quietRun = 0, longestQuietRun = 0;
      const size_t n = clip->samples.size();
      for (size_t w = 0; w + kWindow <= n; w += kWindow) {
        double windowSum = 0;
        for (size_t i = w; i < w + kWindow; ++i) windowSum += static_cast<double>(clip->samples[i]) * clip->samples[i];
        sum += windowSum;
        const double windowRms = std::sqrt(windowSum / kWindow) / 32768.0;
        quietRun = windowRms < 0.005 ? quietRun + 1 : 0;
        longestQuietRun = std::max(longestQuietRun, quietRun);
      }
      const double rms = std::sqrt(sum / static_cast<double>(n)) / 32768.0;
      EXPECT_GT(rms, 0.07) << name << " is much softer than the other voices";
      EXPECT_LE(longestQuietRun * kWindow, 22050 / 8) << name << " falls silent for a while";
      EXPECT_LT(clip->length(), 2.5f) << name << " is a long call";
    }
  }
}

TEST_F(SoundContentTest, EverySkeletonEventHasASound) {
  for (int i = 0; i < SkeletonSoundEvents::kEventNameCount; ++i) {
    const std::string e = SkeletonSoundEvents::kEventNames[i];
    ExpectSound(e);  // an animal without animalName
    for (const std::string& kind : AllKinds()) {
      ExpectSound(kind + "_" + e);
      const engine::BankEvent* own = AudioBank::Resolve(kind + "_" + e);
      ASSERT_NE(own, nullptr) << kind << "_" << e;
      EXPECT_EQ(own->name, kind + "_" + e);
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
