// Plays a video clip (Theora in Ogg, below the content root: "video/fizzcup.ogv") on a RawImage of a
// canvas, with its soundtrack through the engine's audio. The pictures follow game time: a paused
// game holds the picture, a slow frame skips the pictures it missed. One picture is decoded at a
// time and only the one on screen is kept. A missing or broken clip is reported once and nothing is
// drawn.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "engine/video/theora_reader.h"

namespace engine {

class VideoPlayer : public Component {
 public:
  // Scene-settable.
  std::string clip;
  bool playOnAwake = false;
  bool isLooping = false;
  float volume = 1;
  Handle<RawImage> targetImage;  // the picture is shown here (none: on the player's own object)

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Another clip; stops the current one.
  void SetClip(const std::string& path);
  // From the first picture (or on, if already playing).
  void Play();
  // Stops the picture and the sound and clears the picture.
  void Stop();

  bool isPlaying() const { return playing_; }
  // The clip could not be read (reported once).
  bool failed() const { return failed_; }
  // Seconds played since the start of the current pass, and the picture on screen (-1: none).
  double time() const { return time_; }
  int frame() const { return frame_; }
  // How many times the clip has come back to its start.
  int loops() const { return loops_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  VoiceId voice() const { return voice_; }

 private:
  bool Load();
  // Decodes up to picture `index` (converting only the last); false at the clip's end.
  bool AdvanceTo(int index);
  void Show();
  void StartSound();
  RawImage* Target();

  TheoraReader reader_;
  ClipPtr sound_;
  std::string loaded_;
  bool failed_ = false;
  bool playing_ = false;
  double time_ = 0;
  int frame_ = -1;
  int loops_ = 0;
  Bitmap picture_;
  std::shared_ptr<Texture> texture_;
  VoiceId voice_ = 0;
};

}  // namespace engine
