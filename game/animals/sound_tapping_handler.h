// A prop that sounds when tapped: one clip as the tap starts, another as it ends, on the object's
// own sound emitter. Listens to "OnStartTapping" and "OnStopTapping" of the object's TapHandler.
#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace zoravel {

class SoundTappingHandler : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  // Clips below assets/sounds/ (scene-set); an empty one stays silent.
  std::string StartTappingSound;
  std::string StopTappingSound;

  void Start() override;
  void OnStartTapping();
  void OnStopTapping();

 private:
  void Play(const std::string& clip);
};

}  // namespace zoravel
