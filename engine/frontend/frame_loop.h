// The frame loop of a window: how often the frames come is the platform's to say. The desktop
// (frame_loop_desktop.cpp) calls step 60 times a second until it returns false, calls finish and
// returns; the browser (frame_loop_web.cpp) calls step from each of its animation frames and this
// returns at once, finish coming when step first returns false.
#pragma once

#include <functional>

#include "engine/frontend/launch.h"

namespace engine {

// Returns the process exit code (the browser's page goes on running after it).
int RunFrameLoop(std::function<bool()> step, std::function<void()> finish);

// What the platform fills in that the command line left out (the browser has no command line,
// and its data folder is the one kept in IndexedDB).
void ApplyHostDefaults(LaunchOptions& options);

}  // namespace engine
