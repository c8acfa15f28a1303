// The desktop frontend: an SDL window in landscape, drawn with the SDL renderer (accelerated with
// vsync where there is one), touches from a touch screen and the mouse as one finger.
#pragma once

#include <vector>

#include "engine/frontend/launch.h"

namespace engine {

// Whether a display can be opened (SDL's video starts with a real driver).
bool DisplayAvailable();
// Runs the game in a window until it is closed. Returns the process exit code.
int RunWindow(const LaunchOptions& options);

// Small finger ids for the platform's 64-bit ones: the lowest free number from 1 up (0 is the
// mouse), given back when the finger lifts. Exposed for tests.
class FingerIds {
 public:
  int Acquire(long long platformId);
  // The id the finger has, or -1.
  int Find(long long platformId) const;
  int Release(long long platformId);
  void Clear();

 private:
  struct Entry {
    long long platform;
    int id;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
