/*
 * Plays an object's clip and one-shots, and keeps every voice it started in step with the volume
 * field. Each new voice goes through Sounding, which stores it with its own scale and wakes
 * LateUpdate. LateUpdate passes volume changes on, drops ended voices and goes back to rest once
 * none is left. The voice list is tidied lazily by Prune, even from const queries, which is why it
 * is mutable.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

ZV_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("priority", &AudioSource::priority);
  t.method("Play", &AudioSource::Play);
  t.method("Stop", &AudioSource::Stop);
}

// The rest check comes after Play, so an emitter that starts sounding at once keeps its
// LateUpdate.
void AudioSource::Start() {
  Apply();
  if (playOnAwake) Play();
  if (voices_.empty()) World::Get().RestFromPass(this, kHookLateUpdate);
}

void AudioSource::LateUpdate() {
  // A volume written straight into the field still reaches the voices.
  if (effectiveVolume() != applied_) Apply();
  // Silent, it has nothing to pass on until it plays again (Play and PlayOneShot wake it; a
  // volume set meanwhile is read when the next voice starts). Whether its voices still sound is
  // asked again only once some voice somewhere has been forgotten.
  if (!voices_.empty() && Audio::forgottenCount() != prunedAt_) Prune();
  if (voices_.empty()) World::Get().RestFromPass(this, kHookLateUpdate);
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// Loads again only when the clip field differs from the name last loaded. A null result is
// remembered as well.
ClipPtr AudioSource::clipData() const {
  if (clip != loadedName_) {
    loadedName_ = clip;
    loaded_ = AudioClips::Load(clip);
  }
  return loaded_;
}

float AudioSource::clipLength() const {
  ClipPtr c = clipData();
  return c ? c->length() : 0.0f;
}

// The old main voice is stopped before the checks, so calling this with an unplayable clip or on
// an inactive object still silences it.
void AudioSource::Play() {
  if (main_) Audio::Stop(main_);
  main_ = 0;
  Prune();
  ClipPtr c = clipData();
  if (!c || !object().activeInHierarchy() || !enabled()) return;
  main_ = Audio::Play(c, effectiveVolume(), pitch, loop, "", object().name);
  if (main_) Sounding({main_, 1});
  applied_ = effectiveVolume();
}

// Ends one-shots as well as the main voice; OnDisable and OnDestroy rely on that.
void AudioSource::Stop() {
  for (const Playing& p : voices_) Audio::Stop(p.id);
  voices_.clear();
  main_ = 0;
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  PlayOneShot(AudioClips::Load(clipName), volumeScale);
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
  if (!c || !object().activeInHierarchy() || !enabled()) return;
  Prune();
  const float scale = ClampVolume(volumeScale);
  VoiceId id = Audio::Play(c, effectiveVolume() * scale, pitch, false, "", object().name);
  // The scale is kept with the voice so later volume changes preserve it: at volume 0.5 and scale
  // 0.4 it sounds at 0.2, and at volume 1 it goes to 0.4.
  if (id) Sounding({id, scale});
  applied_ = effectiveVolume();
}

void AudioSource::Sounding(Playing p) {
  voices_.push_back(p);
  // Its voices follow the volume field from now on.
  World::Get().WakeForPass(this, kHookLateUpdate);
}

void AudioSource::SetVolume(float v) {
  volume = ClampVolume(v);
  Apply();
}

void AudioSource::Apply() {
  applied_ = effectiveVolume();
  Prune();
  for (const Playing& p : voices_) Audio::SetVolume(p.id, applied_ * p.scale);
}

bool AudioSource::isPlaying() const {
  Prune();
  return !voices_.empty();
}

std::vector<VoiceId> AudioSource::voices() const {
  Prune();
  std::vector<VoiceId> out;
  for (const Playing& p : voices_) out.push_back(p.id);
  return out;
}

// Noting the forgotten count lets LateUpdate skip this scan until the count changes.
void AudioSource::Prune() const {
  prunedAt_ = Audio::forgottenCount();
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Playing& p) { return !Audio::IsPlaying(p.id); }),
                voices_.end());
}

Object* AudioSource::PlayClipAtPoint(const std::string& clipName, Vec3 position, float volume, float pitch) {
  ClipPtr c = AudioClips::Load(clipName);
  // Checked before the object is made, so an unplayable clip leaves no empty "TempAudio" behind.
  if (!c) return nullptr;
  Object* o = World::Get().CreateObject("TempAudio");
  o->transform().SetPosition(position);
  auto* src = o->AddComponent<AudioSource>();
  if (!src) return o;
  src->clip = clipName;
  src->pitch = pitch;
  src->SetVolume(volume);
  src->priority = 10;
  src->Play();
  // Limits the divisor to 0.25..4, which rules out dividing by zero: a 2 second clip lives 1
  // second at pitch 2, and 8 seconds at pitch 0.
  float p = pitch > 0.25f ? (pitch < 4 ? pitch : 4) : 0.25f;
  World::Get().DestroyAfter(o, c->length() / p);
  return o;
}

}  // namespace engine
