// Ogg Vorbis clips: their rate, channels and length are read from the stream's headers and last
// page; anything else is refused with a reason, without reading past the bytes given.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.h"

namespace {

std::string Le32(uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
          static_cast<char>((v >> 24) & 0xff)};
}

// An Ogg page holding one packet, with the given granule position.
std::string Page(const std::string& packet, uint32_t granule) {
  std::string p = "OggS";
  p += '\0';                                  // version
  p += '\2';                                  // first page
  p += Le32(granule) + Le32(0);               // granule position
  p += Le32(1) + Le32(0) + Le32(0);           // serial, sequence, checksum
  p += '\1';                                  // one segment
  p += static_cast<char>(packet.size());
  return p + packet;
}

std::string Identification(int channels, uint32_t rate) {
  std::string h = "\1vorbis";
  h += Le32(0);
  h += static_cast<char>(channels);
  h += Le32(rate) + Le32(0) + Le32(128000) + Le32(0);
  h += '\xb8';
  h += '\1';
  return h;
}

TEST(AudioOggTest, ReadsRateChannelsAndLength) {
  const std::string file = Page(Identification(2, 44100), 0) + Page("audio", 88200);
  engine::AudioClip clip;
  std::string error;
  ASSERT_TRUE(engine::ReadOggVorbis(file, clip, error)) << error;
  EXPECT_EQ(clip.sampleRate, 44100);
  EXPECT_EQ(clip.channels, 2);
  EXPECT_FLOAT_EQ(clip.length(), 2.0f);
  EXPECT_EQ(clip.encoded, file);
  EXPECT_TRUE(clip.samples.empty());
}

TEST(AudioOggTest, RefusesWhatItCannotPlay) {
  const std::string good = Page(Identification(2, 44100), 0) + Page("audio", 88200);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not an Ogg file"},
      {"a WAV", "RIFF\0\0\0\0WAVEfmt " + std::string(40, '\0'), "not an Ogg file"},
      {"another codec", Page("\1theora" + std::string(30, '\0'), 0) + Page("x", 10), "not an Ogg Vorbis stream"},
      {"cut in its header", good.substr(0, 40), "not an Ogg Vorbis stream"},
      {"six channels", Page(Identification(6, 44100), 0) + Page("x", 10), "only mono or stereo is supported"},
      {"a rate of 1 Hz", Page(Identification(2, 1), 0) + Page("x", 10), "sample rate out of range"},
      {"no length", Page(Identification(1, 22050), 0), "no length in the stream"},
  };
  for (const auto& c : cases) {
    engine::AudioClip clip;
    std::string error;
    EXPECT_FALSE(engine::ReadOggVorbis(c.bytes, clip, error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
  }
}

}  // namespace
