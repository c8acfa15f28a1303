// Sound clips under assets/sounds/, read once and cached: WAV files decoded to mono 16-bit samples;
// Ogg Vorbis files (the music) kept as they are, with their rate, channels and length, and decoded by
// the sound device when they first play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;  // the path below assets/sounds/, e.g. "ui/tap_1.wav"
  int sampleRate = 22050;
  std::vector<int16_t> samples;  // mono (WAV)
  // An Ogg Vorbis clip: the file's bytes, its channels and its length in frames; samples stays empty.
  std::string encoded;
  int channels = 1;
  size_t encodedFrames = 0;

  // Seconds the clip lasts at its normal speed.
  float length() const {
    const size_t frames = encoded.empty() ? samples.size() : encodedFrames;
    return sampleRate > 0 ? static_cast<float>(frames) / static_cast<float>(sampleRate) : 0.0f;
  }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// Decodes a RIFF WAV (PCM, 8 or 16 bits, 1 or 2 channels, 8000..96000 Hz) to mono. Returns false
// with a reason on anything else; never reads past the data it is given.
bool DecodeWav(std::string_view bytes, AudioClip& out, std::string& error);

// Reads an Ogg Vorbis file's rate, channels (1 or 2) and length (from its last page) and keeps its
// bytes in out.encoded. Returns false with a reason on anything else; never reads past the data.
bool ReadOggVorbis(std::string_view bytes, AudioClip& out, std::string& error);

class AudioClips {
 public:
  // The clip at assets/sounds/<name>, decoded on first use and kept; nullptr (logged once) when the
  // file is missing or not a WAV we can play.
  static ClipPtr Load(const std::string& name);
  // Forgets every cached clip (tests switch content roots).
  static void Clear();
  static size_t cachedCount();
};

}  // namespace engine
