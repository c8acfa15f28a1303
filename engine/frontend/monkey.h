// The monkey: random fingers on every scene, as a crowd of small children would play, to find what
// no scripted play thinks of. Each seed is one play from a fresh start in a child process of its own,
// so a crash, an abort or a hang is caught, and the same seed plays the same again:
//
//   zoravel_monkey --seed 7 --seeds 1 --frames 3000       replays one seed
//   zoravel_monkey --seconds 600                          keeps playing new seeds for ten minutes
//
// A play: one to five fingers at once, going down anywhere, on objects and on buttons; glides and
// jitters, lifts and cancels, bursts of taps on buttons, going to the background and back, and scene
// changes. After every frame every object's position must be finite, and frames must keep coming.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct MonkeyOptions {
  uint32_t firstSeed = 1;
  int seeds = 8;              // seeds to play, from firstSeed on (with seconds > 0: at least these)
  double seconds = 0;         // > 0: keep playing further seeds until this much time has passed
  int frames = 1800;          // frames per seed
  int width = 640, height = 360;
  double frameTimeout = 30;   // seconds one frame may take before the play counts as hung
  std::string dataRoot;       // where the seeds' data folders go (a fresh temporary folder if empty)
  bool verbose = false;       // a line per seed: where it started and ended, what the fingers did
};

struct MonkeyReport {
  int seeds = 0;
  long long frames = 0;
  int crashes = 0, hangs = 0, nonFinite = 0, failed = 0;  // failed: ended with an error code
  bool clean() const { return crashes + hangs + nonFinite + failed == 0; }
};

// Plays one seed in this process (what each child runs); the exit code: 0 fine, 2 a non-finite
// position (reported on stderr with the object, the frame and the scene), 1 the game could not start.
int PlayMonkeySeed(const MonkeyOptions& options, uint32_t seed, int progressFd);

// Plays the seeds, each in a child process, and prints each finding with the line that replays it,
// then a summary.
MonkeyReport RunMonkey(const MonkeyOptions& options);

}  // namespace engine
