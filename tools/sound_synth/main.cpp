// Writes the game's sounds: every clip under the given folder (normally assets/sounds/), the music
// and the sound bank bank.json that names them. The output is the same on every run and machine.
//
//   zoravel_sound_synth assets/sounds
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sound_synth/catalogue.h"
#include "sound_synth/music.h"

namespace {

double Db(double v) { return 20 * std::log10(std::max(v, 1e-6)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zoravel_sound_synth OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  int failures = 0;
  for (const synth::Clip& c : synth::BuildClips()) {
    const auto path = root / c.path;
    std::filesystem::create_directories(path.parent_path());
    if (!synth::WriteWav(path.string(), c.samples)) {
      std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
      ++failures;
      continue;
    }
    std::printf("%-40s %5.2f s  peak %6.1f dBFS  rms %6.1f dBFS\n", c.path.c_str(),
                static_cast<double>(c.samples.size()) / synth::kRate, Db(synth::Peak(c.samples)),
                Db(synth::Rms(c.samples)));
  }
  // Music: stereo Ogg Vorbis at a quality that keeps a minute of it well under a megabyte.
  constexpr float kQuality = 0.1f;
  for (const synth::StereoClip& c : synth::BuildMusic()) {
    const auto path = root / c.path;
    std::filesystem::create_directories(path.parent_path());
    if (!synth::WriteOgg(path.string(), c, kQuality)) {
      std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
      ++failures;
      continue;
    }
    double peak = 0, sum = 0;
    for (size_t i = 0; i < c.left.size(); ++i) {
      peak = std::max({peak, std::fabs(static_cast<double>(c.left[i])), std::fabs(static_cast<double>(c.right[i]))});
      sum += static_cast<double>(c.left[i]) * c.left[i] + static_cast<double>(c.right[i]) * c.right[i];
    }
    std::printf("%-40s %5.2f s  peak %6.1f dBFS  rms %6.1f dBFS  %6.0f kB\n", c.path.c_str(),
                static_cast<double>(c.left.size()) / synth::kMusicRate, Db(peak),
                Db(std::sqrt(sum / static_cast<double>(2 * std::max<size_t>(1, c.left.size())))),
                static_cast<double>(std::filesystem::file_size(path)) / 1024);
  }
  std::ofstream bank(root / "bank.json", std::ios::binary);
  bank << synth::BuildBank().dump(2) << "\n";
  if (!bank) {
    std::fprintf(stderr, "cannot write bank.json\n");
    ++failures;
  }
  return failures ? 1 : 0;
}
