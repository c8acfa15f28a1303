// Sound events through the shipped bank on the silent output: a busy frame fires 100 of them
// (a finale's confetti, a herd landing in the sea, every animal's footsteps).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/sound_events.h"

using namespace zoravel;

namespace {

void Prepare() {
  engine::Audio::UseSilentOutput();
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  engine::Assets::SetRoot(ZORAVEL_ASSETS_DIR);
  engine::World::Get().Reset();
}

// A mix of what a level fires: exact names, per-animal names, patterns and names with no sound.
std::vector<std::string> EventNames() {
  const char* kinds[] = {"Lion", "Hippo", "Koala", "Kiwi", "Elephant", "TRex", "Zebra", "Giraffe", "Lemur", "Rhino"};
  std::vector<std::string> names;
  for (const char* k : kinds) {
    names.push_back(std::string("SfxCustom_BlinkNoise_") + k);
    names.push_back(std::string(k) + "_Step");
    names.push_back(std::string("SfxCustom_AnimalGoesUnderwater_") + k);
    names.push_back(std::string("SfxCustom_TouchOpen_Flower") + k);  // resolved by a pattern
    names.push_back(std::string("Nautilus_") + k);                    // no sound at all
  }
  for (const char* e : {"SfxCustom_Tap", "SfxCustom_Bang", "SfxCustom_Clear", "SfxCustom_Wrong", "SfxCustom_TouchMenu"})
    names.push_back(e);
  return names;
}

void BM_BankEvents100PerFrame(benchmark::State& state) {
  Prepare();
  engine::Object* origin = engine::World::Get().CreateObject("Lion");
  const auto names = EventNames();
  engine::AudioBank::FireCustomEvent("SfxCustom_Tap", origin);  // loads the bank and first clips
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      engine::AudioBank::FireCustomEvent(names[next], origin);
      next = (next + 1) % names.size();
    }
    engine::World::Get().Frame(1.0f / 60.0f);
  }
  state.counters["voices"] = engine::Audio::playingCount();
  engine::World::Get().Reset();
}
BENCHMARK(BM_BankEvents100PerFrame)->Unit(benchmark::kMicrosecond);

void BM_GameSoundEvents100PerFrame(benchmark::State& state) {
  Prepare();
  std::vector<engine::Object*> animals;
  for (const char* k : {"Lion", "Hippo", "Koala", "Kiwi", "Elephant"})
    animals.push_back(engine::World::Get().CreateObject(k));
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i, ++n) {
      const auto evt = static_cast<SoundEvent>(n % kSoundEventCount);
      SoundEvents::FireEvent(evt, animals[static_cast<size_t>(n) % animals.size()], (n & 1) != 0);
    }
    engine::World::Get().Frame(1.0f / 60.0f);
  }
  engine::World::Get().Reset();
}
BENCHMARK(BM_GameSoundEvents100PerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
