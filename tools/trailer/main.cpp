// Writes the Fizzcup trailers the menu's pop-up plays: assets/video/fizzcup.ogv and, with its title
// card in Chinese, fizzcup_cn.ogv. Drawn from the game's own art and fonts; the same on every run.
//
//   zoravel_trailer assets/video
#include <cstdio>
#include <filesystem>

#include "engine/core/assets.h"
#include "sound_synth/synth.h"
#include "trailer/ogv_writer.h"
#include "trailer/sequence.h"

// Exits with 2 on wrong usage, 1 when at least one version failed and 0 when all were written. A
// failed version doesn't stop the next one from being tried.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zoravel_trailer OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root);
  // Made once and shared, since the versions differ only in their title cards.
  const std::vector<float> music = trailer::Soundtrack(synth::kRate);
  struct Version {
    const char* file;
    trailer::TitleCard card;
  };
  const Version versions[] = {{"fizzcup.ogv", {"Fizzcup", "Bubbles, boats and friends!", "en"}},
                              {"fizzcup_cn.ogv", {"\xE6\xB3\xA1\xE6\xB3\xA1\xE6\x9D\xAF",  // 泡泡杯
                                                  "\xE6\xB3\xA1\xE6\xB3\xA1\xE3\x80\x81\xE5\xB0\x8F\xE8\x88\xB9\xE5\x92\x8C\xE5\xA5\xBD\xE6\x9C\x8B\xE5\x8F\x8B\xEF\xBC\x81",  // 泡泡、小船和好朋友！
                                                  "cn"}}};
  int failures = 0;
  for (const Version& v : versions) {
    trailer::Sequence sequence(v.card);
    if (!sequence.ok()) {
      ++failures;
      continue;
    }
    // The picture size, frame rate and audio rate come from the same constants the frames and
    // music are made with; a different rate here would make sound and picture drift apart.
    trailer::OgvSettings settings;
    settings.width = trailer::kWidth;
    settings.height = trailer::kHeight;
    settings.fps = trailer::kFps;
    settings.audioRate = synth::kRate;
    trailer::OgvWriter writer(settings);
    // Frames go in strictly by index, as the writer gives them no other timing. An encoding error
    // on the way shows up only when Finish returns false.
    for (int i = 0; i < sequence.frameCount(); ++i) writer.AddFrame(sequence.Frame(i));
    writer.SetSoundtrack(music);
    const auto path = root / v.file;
    if (!writer.Finish(path.string())) {
      std::fprintf(stderr, "trailer: cannot write %s\n", path.string().c_str());
      ++failures;
      continue;
    }
    std::printf("%s: %ju bytes\n", path.string().c_str(), static_cast<uintmax_t>(std::filesystem::file_size(path)));
  }
  return failures == 0 ? 0 : 1;
}
