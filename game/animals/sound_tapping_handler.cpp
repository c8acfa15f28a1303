/*
 * Both tap messages go through Play, which needs the emitter found at start and a clip name, and
 * otherwise does nothing.
 */
#include "game/animals/sound_tapping_handler.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(SoundTappingHandler) {
  t.field("StartTappingSound", &SoundTappingHandler::StartTappingSound);
  t.field("StopTappingSound", &SoundTappingHandler::StopTappingSound);
  t.method("OnStartTapping", &SoundTappingHandler::OnStartTapping);
  t.method("OnStopTapping", &SoundTappingHandler::OnStopTapping);
}

void SoundTappingHandler::Start() {
  // Looked up only here, so an emitter added to the object later is not used.
  audioSource = GetComponent<engine::AudioSource>();
  if (!audioSource.get())
    engine::Log::Warn("SoundTappingHandler on \"", object().name, "\": no sound emitter on the object; silent");
}

void SoundTappingHandler::OnStartTapping() { Play(StartTappingSound); }

void SoundTappingHandler::OnStopTapping() { Play(StopTappingSound); }

void SoundTappingHandler::Play(const std::string& clip) {
  engine::AudioSource* source = audioSource.get();
  if (!source || clip.empty()) return;
  source->PlayOneShot(clip);
}

}  // namespace zoravel
