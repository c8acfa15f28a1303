/*
 * Drives one clip on game time: Play loads the file, shows picture 0 and starts the sound, then
 * Update turns elapsed time into a picture number and decodes up to it. frame_ is the number of
 * the last picture decoded, or -1 with the reader at its start, so code that rewinds the reader
 * must also reset frame_. The sound is restarted with each pass and not steered by the picture
 * clock in between.
 */
#include "engine/video/video_player.h"

#include <cmath>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/video/soundtrack_reader.h"

namespace engine {

ZV_COMPONENT(VideoPlayer) {
  t.field("clip", &VideoPlayer::clip);
  t.field("playOnAwake", &VideoPlayer::playOnAwake);
  t.field("isLooping", &VideoPlayer::isLooping);
  t.field("volume", &VideoPlayer::volume);
  t.field("targetImage", &VideoPlayer::targetImage);
  t.method("Play", &VideoPlayer::Play);
  t.method("Stop", &VideoPlayer::Stop);
}

void VideoPlayer::Start() {
  if (playOnAwake && !playing_) Play();
}

RawImage* VideoPlayer::Target() {
  if (RawImage* r = targetImage.get()) return r;
  return object().GetComponent<RawImage>();
}

void VideoPlayer::SetClip(const std::string& path) {
  if (path == clip && !failed_) return;
  Stop();
  clip = path;
}

bool VideoPlayer::Load() {
  // The result is kept per clip name: a failed clip is not opened or logged again while the name
  // stays the same.
  if (loaded_ == clip && (reader_.isOpen() || failed_)) return !failed_;
  loaded_ = clip;
  failed_ = false;
  sound_.reset();
  std::string error;
  std::optional<std::string> bytes;
  if (clip.empty()) {
    error = "no clip set";
  } else if (!Assets::Exists(Assets::Path(clip))) {
    error = "file not found";
  } else {
    bytes = Assets::ReadText(Assets::Path(clip));
    if (!bytes) error = "file cannot be read";
  }
  if (!bytes || !reader_.Open(std::move(*bytes), error)) {
    Log::Warn("video clip '", clip, "' cannot play: ", error);
    failed_ = true;
    return false;
  }
  std::string soundError;
  sound_ = ReadSoundtrack(reader_.bytes(), clip, soundError);
  if (!sound_) Log::Info("video clip '", clip, "' plays without sound: ", soundError);
  return true;
}

void VideoPlayer::StartSound() {
  Audio::Stop(voice_);
  voice_ = sound_ ? Audio::Play(sound_, ClampVolume(volume)) : 0;
}

void VideoPlayer::Play() {
  if (playing_) return;
  if (!Load()) return;
  // After a clip that ran out, frame_ still holds its last picture, so the reader has to go back
  // before picture 0 can be decoded.
  if (frame_ >= 0) reader_.Rewind();
  frame_ = -1;
  time_ = 0;
  loops_ = 0;
  if (!AdvanceTo(0)) {
    Log::Warn("video clip '", clip, "' has no picture");
    failed_ = true;
    return;
  }
  playing_ = true;
  Show();
  StartSound();
}

// With frame_ 3 and index 6, pictures 4 and 5 are decoded only because 6 depends on them, and 6
// alone is converted. If the clip ends first, converted stays false and texture_ keeps its old
// picture.
bool VideoPlayer::AdvanceTo(int index) {
  bool converted = false;
  while (frame_ < index) {
    const bool last = frame_ + 1 == index;
    if (!reader_.NextFrame(picture_, last)) break;
    ++frame_;
    converted = last;
  }
  if (converted) texture_ = Texture::FromImage(picture_);
  return frame_ >= index;
}

void VideoPlayer::Show() {
  if (RawImage* target = Target()) target->SetTexture(texture_);
}

void VideoPlayer::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime;
  const double fps = reader_.framesPerSecond();
  const int due = static_cast<int>(std::floor(time_ * fps));
  if (due <= frame_) return;
  if (AdvanceTo(due)) {
    Show();
    return;
  }
  // The clip has ended (the last picture stays up until it loops or stops).
  if (!isLooping) {
    playing_ = false;
    Audio::Stop(voice_);
    voice_ = 0;
    return;
  }
  // Time beyond the clip's end carries over: 90 pictures at 30 per second with time_ at 3.05 leave
  // 0.05, so the new pass begins at picture 1.
  const int played = frame_ + 1;
  time_ = std::max(0.0, time_ - static_cast<double>(played) / fps);
  if (!reader_.Rewind()) {
    Stop();
    return;
  }
  frame_ = -1;
  ++loops_;
  AdvanceTo(std::max(0, static_cast<int>(std::floor(time_ * fps))));
  Show();
  StartSound();
}

void VideoPlayer::Stop() {
  playing_ = false;
  Audio::Stop(voice_);
  voice_ = 0;
  if (frame_ >= 0) reader_.Rewind();
  frame_ = -1;
  time_ = 0;
  texture_.reset();
  if (RawImage* target = Target()) target->SetTexture(nullptr);
}

void VideoPlayer::OnDisable() {
  if (playing_) Stop();
}

void VideoPlayer::OnDestroy() {
  Audio::Stop(voice_);
  voice_ = 0;
}

}  // namespace engine
