// The sound output: voices played from clips, on the SDL_mixer device when there is one, else on a
// silent output that keeps the same timing. Whatever is played is also written to a play log, so
// tests and the headless runner can check what the child would have heard.
//
// The device is opened on the first sound. Without a sound device (headless runs, CI, tests) the
// silent output takes over and the game runs the same; UseSilentOutput() asks for it up front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// One entry of the play log.
struct PlayedSound {
  std::string event;   // the named sound event that caused it, or "" for a direct play
  std::string clip;    // the clip's name below assets/sounds/
  std::string origin;  // the object it was played for, or ""
  float volume = 0;    // 0..1, as it started
  float pitch = 1;
  double time = 0;  // game time when it started
};

using VoiceId = uint64_t;  // 0: no voice

class Audio {
 public:
  // Never open the device; sounds go to the silent output (and the play log).
  static void UseSilentOutput();
  // Open the device again on the next sound (after UseSilentOutput; the default otherwise).
  static void UseDeviceOutput();
  // True once the device is open and sounds are heard.
  static bool deviceOpen();

  // Starts the clip; volume is clamped to 0..1, pitch to 0.25..4 (1 = as recorded). The play log
  // gets an entry. Returns 0 when nothing could be started (no clip, every channel busy).
  static VoiceId Play(const ClipPtr& clip, float volume, float pitch = 1, bool loop = false,
                      const std::string& event = "", const std::string& origin = "");
  static void SetVolume(VoiceId v, float volume);
  // The voice's volume now (0 once it has ended).
  static float VolumeOf(VoiceId v);
  static void Stop(VoiceId v);
  static bool IsPlaying(VoiceId v);
  static void StopAll();
  static int playingCount();

  // The play log, oldest first; at most the last kLogCapacity entries are kept.
  static constexpr size_t kLogCapacity = 4096;
  static const std::vector<PlayedSound>& played();
  static void ClearPlayed();

  // Called by the audio system each frame: forgets voices that have ended.
  static void Tick();
  // Grows whenever a voice is forgotten (ended, stopped): until it does, every voice that was
  // playing still is, or has ended since the last Tick.
  static uint64_t forgottenCount();
  // Stops everything, forgets the log and the clips (tests).
  static void Reset();
  // Closes the device (end of the program).
  static void Shutdown();
};

float ClampVolume(float v);

}  // namespace engine
