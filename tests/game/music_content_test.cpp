// The shipped music: every piece long enough not to wear thin, stereo at 44.1 kHz, small on disk,
// looping without a seam, and quieter than the animals' voices and the game's effects.
#include <gtest/gtest.h>

#ifdef ZORAVEL_HAVE_VORBISFILE

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/assets.h"
#include "support/world_fixture.h"

namespace {

using engine::AudioClips;

struct Piece {
  const char* name;     // below assets/sounds/
  float minSeconds;
};
const Piece kPieces[] = {
    {"music/menu.ogg", 60},      {"music/savana.ogg", 60},    {"music/finale.ogg", 60},
    {"music/dinosaurs.ogg", 60}, {"music/australia.ogg", 60}, {"music/pole.ogg", 60},
    {"music/ambience_sea.ogg", 30},
};

struct Decoded {
  int channels = 0;
  long rate = 0;
  std::vector<float> left, right;
};

Decoded Decode(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return d;
  const vorbis_info* info = ov_info(&vf, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      d.left.push_back(pcm[0][i]);
      d.right.push_back(pcm[d.channels > 1 ? 1 : 0][i]);
    }
  }
  ov_clear(&vf);
  return d;
}

std::string PathOf(const std::string& name) { return engine::Assets::Path("sounds/" + name); }

double Rms(const std::vector<float>& a, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(a[i]) * a[i];
  return std::sqrt(sum / static_cast<double>(count));
}

class MusicContentTest : public testing_support::WorldTest {
 protected:
  MusicContentTest() : WorldTest(testing_support::GameAssets()) {}

  // Decoded once for every test here: each piece is a minute of stereo.
  static const Decoded& Get(const std::string& name) {
    static std::map<std::string, Decoded> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, Decode(PathOf(name))).first;
    return it->second;
  }
};

TEST_F(MusicContentTest, EveryPieceIsLongStereoAndSmall) {
  for (const Piece& p : kPieces) {
    SCOPED_TRACE(p.name);
    const Decoded& d = Get(p.name);
    ASSERT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_GE(static_cast<double>(d.left.size()) / 44100.0, p.minSeconds);
    EXPECT_LT(std::filesystem::file_size(PathOf(p.name)), 1024u * 1024u);
    // The two sides differ: the instruments stand in different places.
    double diff = 0;
    for (size_t i = 0; i < d.left.size(); ++i) diff += std::fabs(d.left[i] - d.right[i]);
    EXPECT_GT(diff / static_cast<double>(d.left.size()), 1e-3);
  }
}

TEST_F(MusicContentTest, TheGameReadsEveryPieceAsTheDecoderDoes) {
  for (const Piece& p : kPieces) {
    SCOPED_TRACE(p.name);
    auto clip = AudioClips::Load(p.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_NEAR(clip->length(), static_cast<double>(Get(p.name).left.size()) / 44100.0, 1e-3);
  }
}

TEST_F(MusicContentTest, EveryLoopsEndJoinsItsStart) {
  const size_t window = 441 * 3;  // 30 ms
  for (const Piece& p : kPieces) {
    SCOPED_TRACE(p.name);
    const Decoded& d = Get(p.name);
    ASSERT_GT(d.left.size(), window * 4);
    for (const std::vector<float>* side : {&d.left, &d.right}) {
      const std::vector<float>& s = *side;
      const size_t n = s.size();
      // No step in level: the last and the first moments are about as loud.
      const double end = Rms(s, n - window, window), start = Rms(s, 0, window);
      EXPECT_GT(std::min(end, start) / std::max(std::max(end, start), 1e-9), 0.5) << end << " " << start;
      // No click: the step from the last sample to the first is no bigger than the steps within.
      float largest = 0;
      for (size_t i = 1; i < n; ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
      EXPECT_LE(std::fabs(s[0] - s[n - 1]), largest);
      // And the join does not stand out among its neighbours either, beyond what the codec's
      // rounding at the file's two ends adds (a few thousandths of full scale).
      float near = 0;
      for (size_t i = n - window; i < n; ++i) near = std::max(near, std::fabs(s[i] - s[i - 1]));
      for (size_t i = 1; i < window; ++i) near = std::max(near, std::fabs(s[i] - s[i - 1]));
      EXPECT_LE(std::fabs(s[0] - s[n - 1]), 1.5f * near + 0.004f);
    }
  }
}

TEST_F(MusicContentTest, MusicIsQuieterThanTheVoicesAndEffects) {
  // Every animal's voice, and the game's effects, as 16-bit clips.
  double quietestPeak = 1, quietestRms = 1;
  for (const char* kind : {"Elephant", "Crocodile", "Zebra", "Hippo", "Giraffe", "Flamingo", "Rhino", "Lion"}) {
    for (const char* file : {"touch.wav", "final.wav"}) {
      auto clip = AudioClips::Load(std::string("animals/") + kind + "/" + file);
      ASSERT_TRUE(clip) << kind << " " << file;
      int peak = 0;
      double sum = 0;
      for (int16_t s : clip->samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
      }
      quietestPeak = std::min(quietestPeak, peak / 32768.0);
      quietestRms = std::min(quietestRms, std::sqrt(sum / static_cast<double>(clip->samples.size())) / 32768.0);
    }
  }
  for (const Piece& p : kPieces) {
    SCOPED_TRACE(p.name);
    const Decoded& d = Get(p.name);
    double peak = 0, sum = 0;
    for (size_t i = 0; i < d.left.size(); ++i) {
      peak = std::max({peak, std::fabs(static_cast<double>(d.left[i])), std::fabs(static_cast<double>(d.right[i]))});
      sum += static_cast<double>(d.left[i]) * d.left[i] + static_cast<double>(d.right[i]) * d.right[i];
    }
    const double rms = std::sqrt(sum / static_cast<double>(2 * d.left.size()));
    EXPECT_LT(peak, quietestPeak * 0.8) << "peak " << peak << " against the voices' " << quietestPeak;
    EXPECT_LT(rms, quietestRms * 0.8) << "rms " << rms << " against the voices' " << quietestRms;
    EXPECT_GT(rms, 0.01) << "still heard";
  }
}

TEST_F(MusicContentTest, EveryMusicFileIsAPieceAndNoOldLoopRemains) {
  std::set<std::string> known;
  for (const Piece& p : kPieces) known.insert(p.name);
  namespace fs = std::filesystem;
  const fs::path root = engine::Assets::Path("sounds");
  for (const auto& entry : fs::directory_iterator(root / "music"))
    EXPECT_TRUE(known.count("music/" + entry.path().filename().string())) << entry.path();
}

}  // namespace

#endif  // ZORAVEL_HAVE_VORBISFILE
