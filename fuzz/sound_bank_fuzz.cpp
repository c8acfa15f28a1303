// The sound bank (assets/sounds/bank.json): the text is read as the bank, then every event it holds
// is fired, together with names that only its patterns may match, with an object to place the sound
// and a music playlist for its playlist actions. Any bytes must give a bank (empty, or without the
// bad entries) without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/audio/music_playlist.h"
#include "engine/core/json_text.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzzing::Process::Get(), true);
  (void)ready;
  auto& world = engine::World::Get();
  world.Reset();
  engine::AudioBank::Reset();
  if (!engine::AudioBank::LoadFromText(std::string(fuzzing::Text(data, size)), "sounds/bank.json")) return 0;
  for (const char* name : {"Ambience", "Music"}) world.CreateObject(name)->AddComponent<engine::MusicPlaylist>();
  engine::Object* origin = world.CreateObject("Origin");
  world.Frame(1.0f / 60.0f);
  // The names the bank was read from, patterns as written and with their star filled in.
  std::vector<std::string> names;
  auto json = engine::ParseJsonText(fuzzing::Text(data, size), engine::JsonDepth::kSoundBank);
  if (json && json->is_object() && json->contains("events") && (*json)["events"].is_object())
    for (const auto& [key, value] : (*json)["events"].items()) {
      if (names.size() >= 256) break;
      names.push_back(key);
      std::string filled = key;
      if (const size_t star = filled.find('*'); star != std::string::npos) names.push_back(filled.replace(star, 1, "Lion"));
    }
  names.push_back("SfxCustom_Unknown");
  for (const auto& name : names) {
    (void)engine::AudioBank::Resolve(name);
    engine::AudioBank::FireCustomEvent(name, origin);
    engine::AudioBank::FireCustomEvent(name, nullptr);
  }
  for (int i = 0; i < 3; ++i) world.Frame(0.5f);
  world.Reset();
  engine::AudioBank::Reset();
  return 0;
}
