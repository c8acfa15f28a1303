// The sound bank: what each named sound event plays, as data (assets/sounds/bank.json).
//
//   {
//     "events": {
//       "SfxCustom_Tap": { "clips": ["ui/tap_1.wav", "ui/tap_2.wav"], "volume": 0.5,
//                          "volumeVariation": 0.1, "pitchVariation": 0.05, "minInterval": 0.05 },
//       "SfxCustom_BlinkNoise_*": { "clips": ["animals/blink.wav"] },
//       "SfxCustom_RandomFadeOut": { "playlist": { "target": "Ambience", "action": "fadeOut", "seconds": 3 } }
//     }
//   }
//
// An event plays one clip of its group, picked at random but never the same twice in a row, at the
// group's volume and pitch ("pitch", 1 unless set) varied by up to ± the variations (fractions of
// 1). "playlist" (one action or a list) acts on the MusicPlaylist of the named active object:
// "play", "stop", "next", "fadeIn", "fadeOut" (with "seconds"), "volume" (with "volume"), "switch"
// (with "clips"). A name with one "*" is a pattern for the names without an entry of their own;
// the most specific pattern wins. An event the bank does not know plays nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct SoundGroup {
  std::vector<std::string> clips;
  float volume = 1;
  float pitch = 1;  // 0.5..2: one clip serves big and small animals
  float volumeVariation = 0;
  float pitchVariation = 0;
  float minInterval = 0;  // seconds: a group fired again sooner stays silent
};

struct PlaylistAction {
  enum class Kind { Play, Stop, Next, FadeIn, FadeOut, Volume, Switch };
  std::string target;
  Kind kind = Kind::Play;
  float seconds = 1;
  float volume = 1;
  std::vector<std::string> clips;
};

struct BankEvent {
  std::string name;
  SoundGroup group;  // no clips: no sound of its own
  std::vector<PlaylistAction> actions;
};

class AudioBank {
 public:
  // Fires the event: plays its group and runs its playlist actions. `origin` (may be null) places
  // the sound and is named in the play log.
  static void FireCustomEvent(const std::string& name, const Object* origin);

  // Reads assets/sounds/bank.json (done on first use). A missing or broken file leaves the bank
  // empty and logs why; a bad entry is left out and named in the log. False if nothing loaded.
  static bool Load();
  // The same from text, for tests and tools. `source` names it in messages.
  static bool LoadFromText(const std::string& text, const std::string& source);
  // What the last load rejected, one line each.
  static const std::vector<std::string>& loadErrors();

  // The entry that an event name resolves to (exact name, else the best pattern), or nullptr.
  static const BankEvent* Resolve(const std::string& name);
  static size_t eventCount();
  // Every name fired, known or not, oldest first (the last 4096).
  static const std::vector<std::string>& fired();
  static void ClearFired();
  // Forgets the bank; the next event loads it again.
  static void Reset();
};

}  // namespace engine
