/*
 * Plays a list of clips one after another on a single voice, with fades over the whole list. Three
 * things make up its state: playing_ is the wish to play, voice_ the sound now running, if any,
 * and fade_ a factor on the volume. StartClip is where a voice is started; Update moves the fade
 * and goes to the next clip when a voice has ended.
 */
#include "engine/audio/music_playlist.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine {

ZV_COMPONENT(MusicPlaylist) {
  t.field("clips", &MusicPlaylist::clips);
  t.field("loop", &MusicPlaylist::loop);
  t.field("volume", &MusicPlaylist::volume);
  t.field("playOnStart", &MusicPlaylist::playOnStart);
  t.field("fadeSeconds", &MusicPlaylist::fadeSeconds);
  t.method("Play", &MusicPlaylist::Play);
  t.method("Stop", &MusicPlaylist::Stop);
  t.method("Next", &MusicPlaylist::Next);
}

namespace {
// Returned by reference from currentClip, so it has to outlive the call.
const std::string kNone;
}

const std::string& MusicPlaylist::currentClip() const {
  if (index_ < 0 || index_ >= static_cast<int>(clips.size())) return kNone;
  return clips[static_cast<size_t>(index_)];
}

void MusicPlaylist::Start() {
  if (playOnStart) FadeIn(fadeSeconds);
}

void MusicPlaylist::OnEnable() {
  // Back from being switched off: carry on where the music was.
  if (playing_ && !voice_) StartClip();
}

// Unlike Stop, leaves playing_ set, so OnEnable can start the current clip again.
void MusicPlaylist::OnDisable() {
  Audio::Stop(voice_);
  voice_ = 0;
}

void MusicPlaylist::OnDestroy() {
  Audio::Stop(voice_);
  voice_ = 0;
  playing_ = false;
}

void MusicPlaylist::StartClip() {
  Audio::Stop(voice_);
  voice_ = 0;
  if (clips.empty()) {
    // With nothing to play the wish is dropped too, so Update returns early.
    playing_ = false;
    return;
  }
  if (index_ < 0 || index_ >= static_cast<int>(clips.size())) index_ = 0;
  // Inactive: playing_ stays set with no voice, the state OnEnable looks for.
  if (!object().activeInHierarchy()) return;
  ClipPtr c = AudioClips::Load(clips[static_cast<size_t>(index_)]);
  // One clip on repeat loops seamlessly on the device.
  const bool seamless = loop && clips.size() == 1;
  if (c) voice_ = Audio::Play(c, ClampVolume(volume) * fade_, 1, seamless, "", object().name);
}

void MusicPlaylist::Play() {
  playing_ = true;
  stopAfterFade_ = false;
  fadeRate_ = 0;
  fade_ = 1;
  StartClip();
}

void MusicPlaylist::Stop() {
  playing_ = false;
  stopAfterFade_ = false;
  fadeRate_ = 0;
  Audio::Stop(voice_);
  voice_ = 0;
}

// Also starts a stopped playlist. Past the last clip without loop it stops, with index_ back at 0
// so that a later Play begins at the top.
void MusicPlaylist::Next() {
  if (clips.empty()) return;
  ++index_;
  if (index_ >= static_cast<int>(clips.size())) {
    index_ = 0;
    if (!loop) {
      Stop();
      return;
    }
  }
  playing_ = true;
  StartClip();
}

void MusicPlaylist::FadeOut(float seconds) {
  if (!playing_) return;
  // Written as a negation so that NaN, like zero and negative values, stops at once instead of
  // becoming a rate.
  if (!(seconds > 0)) {
    Stop();
    return;
  }
  // The rate is for the full way from 1 to 0: with 4 seconds it is -0.25 per second, so a fade
  // starting at 0.5 ends after 2.
  fadeRate_ = -1.0f / seconds;
  stopAfterFade_ = true;
}

void MusicPlaylist::FadeIn(float seconds) {
  const bool wasPlaying = playing_;
  stopAfterFade_ = false;
  playing_ = true;
  if (!(seconds > 0)) {
    fade_ = 1;
    fadeRate_ = 0;
  } else {
    // Only a stopped list starts from silence; one already playing, even in mid fade-out, rises
    // from its present level without a jump.
    if (!wasPlaying) fade_ = 0;
    fadeRate_ = 1.0f / seconds;
  }
  if (!wasPlaying || !voice_) StartClip();
  ApplyVolume();
}

void MusicPlaylist::SetVolume(float v) {
  volume = ClampVolume(v);
  ApplyVolume();
}

void MusicPlaylist::SwitchTo(const std::vector<std::string>& newClips) {
  clips = newClips;
  index_ = 0;
  Play();
}

// The fade multiplies the volume and leaves the field alone, so the set level is still there when
// the fade is over.
void MusicPlaylist::ApplyVolume() { Audio::SetVolume(voice_, ClampVolume(volume) * fade_); }

void MusicPlaylist::Update() {
  if (!playing_) return;
  if (fadeRate_ != 0) {
    fade_ += fadeRate_ * Time::deltaTime;
    if (fade_ >= 1) {
      fade_ = 1;
      fadeRate_ = 0;
    } else if (fade_ <= 0) {
      fade_ = 0;
      fadeRate_ = 0;
      if (stopAfterFade_) {
        Stop();
        // Leaves before the voice check below, which would otherwise see no voice and start the
        // next clip right after the fade-out.
        return;
      }
    }
    ApplyVolume();
  }
  // A voice that ended by itself: voice_ is cleared and the list moves on, or stops at its end
  // without loop.
  if (voice_ && !Audio::IsPlaying(voice_)) {
    voice_ = 0;
    Next();
  } else if (!voice_ && !clips.empty()) {
    // The clip could not start (missing file): move on rather than stall on it, one per frame.
    Next();
  }
}

}  // namespace engine
