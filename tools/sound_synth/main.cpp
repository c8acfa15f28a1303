// Writes the game's sounds: every clip under the given folder (normally assets/sounds/) and the
// sound bank bank.json that names them. The output is the same on every run and machine.
//
//   zoravel_sound_synth assets/sounds
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sound_synth/catalogue.h"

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
    const float peak = synth::Peak(c.samples), rms = synth::Rms(c.samples);
    std::printf("%-40s %5.2f s  peak %6.1f dBFS  rms %6.1f dBFS\n", c.path.c_str(),
                static_cast<double>(c.samples.size()) / synth::kRate, 20 * std::log10(std::max(peak, 1e-6f)),
                20 * std::log10(std::max(rms, 1e-6f)));
  }
  std::ofstream bank(root / "bank.json", std::ios::binary);
  bank << synth::BuildBank().dump(2) << "\n";
  if (!bank) {
    std::fprintf(stderr, "cannot write bank.json\n");
    ++failures;
  }
  return failures ? 1 : 0;
}
