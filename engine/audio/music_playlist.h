// Background music: an ordered list of clips played one after the other, looping the list or not,
// with a volume and soft fades. Deactivating the object silences it; activating it again resumes
// with the clip it was on.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace engine {

class MusicPlaylist : public Component {
 public:
  // Scene-settable.
  std::vector<std::string> clips;  // below assets/sounds/
  bool loop = true;
  float volume = 0.5f;        // clamped to 0..1
  bool playOnStart = true;
  float fadeSeconds = 1.0f;   // fade-in when play starts; fade-out on FadeOut without a time

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Play();          // from the current clip's start
  void Stop();          // at once
  void Next();          // the following clip (the first again after the last, when looping)
  void FadeOut(float seconds);  // then stops
  void FadeIn(float seconds);   // starts if stopped
  void SetVolume(float v);
  // Replaces the list and plays its first clip.
  void SwitchTo(const std::vector<std::string>& newClips);

  bool isPlaying() const { return playing_; }
  int currentIndex() const { return index_; }
  const std::string& currentClip() const;
  VoiceId voice() const { return voice_; }

 private:
  void StartClip();
  void ApplyVolume();
  VoiceId voice_ = 0;
  int index_ = 0;
  bool playing_ = false;
  float fade_ = 1;        // multiplier 0..1
  float fadeRate_ = 0;    // per second; < 0 fading out
  bool stopAfterFade_ = false;
};

}  // namespace engine
