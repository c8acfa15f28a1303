// The game's music: pieces of a minute or more, composed here bar by bar (sections with their own
// melody, chords, rhythm and instruments), rendered in stereo at 44100 Hz and written as Ogg Vorbis.
// Every piece loops: what rings on past its last bar comes back in under its first, so the loop's
// end joins its start with no seam.
#pragma once

#include <string>
#include <vector>

namespace synth {

constexpr int kMusicRate = 44100;

struct StereoClip {
  std::string path;  // below assets/sounds/
  std::vector<float> left, right;
};

// Every piece and the sea's ambience, scaled to their final level.
std::vector<StereoClip> BuildMusic();

// Ogg Vorbis at the given quality (-0.1 .. 1); false when the file cannot be written.
bool WriteOgg(const std::string& path, const StereoClip& clip, float quality);

}  // namespace synth
