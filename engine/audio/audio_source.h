// A sound emitter on an object: plays its clip, or any clip once over what is already sounding.
// Its volume (0..1, clamped) applies to every voice it is playing, one-shots included.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Scene-settable.
  std::string clip;  // below assets/sounds/, e.g. "water/splash_1.wav"
  float volume = 1;  // read through effectiveVolume(): clamped to 0..1
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  int priority = 128;  // kept for the scenes that set it; every voice has the same standing

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Plays `clip` from its start, replacing what Play started before (one-shots go on).
  void Play();
  void Stop();
  // Plays a clip once, overlapping whatever this emitter is playing; at volume × volumeScale.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);
  void PlayOneShot(const ClipPtr& c, float volumeScale = 1);
  // Clamps to 0..1 and re-applies to every voice still sounding.
  void SetVolume(float v);
  float effectiveVolume() const { return ClampVolume(volume); }
  // Any voice of this emitter is sounding.
  bool isPlaying() const;
  // The voices still sounding, oldest first.
  std::vector<VoiceId> voices() const;
  // Seconds of `clip` at normal speed; 0 without a playable clip.
  float clipLength() const;
  ClipPtr clipData() const;

  // Plays a clip once at a point on a new object "TempAudio", which removes itself when the clip is
  // done (its length over the pitch). Returns the object, or nullptr when the clip cannot play.
  static Object* PlayClipAtPoint(const std::string& clipName, Vec3 position, float volume, float pitch = 1);

 private:
  struct Playing {
    VoiceId id;
    float scale;
  };
  void Apply();
  void Prune() const;
  // A voice started: kept, and the emitter's LateUpdate follows it.
  void Sounding(Playing p);
  VoiceId main_ = 0;
  mutable std::vector<Playing> voices_;
  mutable uint64_t prunedAt_ = 0;  // Audio::forgottenCount() at the last Prune
  float applied_ = -1;
  mutable std::string loadedName_;
  mutable ClipPtr loaded_;
};

}  // namespace engine
