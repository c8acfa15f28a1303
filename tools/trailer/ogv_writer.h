// Writes a video clip: Theora pictures (RGBA frames, converted to 4:2:0) and a mono Vorbis
// soundtrack interleaved by time in one Ogg file, the format the game's video player reads.
#pragma once

#include <string>
#include <vector>

#include "engine/image/bitmap.h"

namespace trailer {

struct OgvSettings {
  int width = 480, height = 270;
  int fps = 24;
  int videoQuality = 36;       // Theora 0..63
  float audioQuality = 0.1f;   // Vorbis -0.1..1
  int audioRate = 22050;
};

class OgvWriter {
 public:
  explicit OgvWriter(const OgvSettings& settings);
  ~OgvWriter();
  OgvWriter(const OgvWriter&) = delete;
  OgvWriter& operator=(const OgvWriter&) = delete;

  bool ok() const { return ok_; }
  void AddFrame(const engine::Bitmap& frame);
  // Mono samples -1..1 at the audio rate, all of them at once before Finish.
  void SetSoundtrack(const std::vector<float>& samples);
  // Interleaves the pages and writes the file; false when it cannot be written.
  bool Finish(const std::string& path);

 private:
  struct Impl;
  Impl* impl_;
  bool ok_ = false;
};

}  // namespace trailer
