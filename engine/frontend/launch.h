// Starting the game: options from the command line, and the frontends that drive the frame loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct LaunchOptions {
  bool headless = false;
  int frames = -1;           // headless: frames to run (-1: 600); with a scenario, frames after it ends;
                             // window: quit after this many (-1: when closed)
  std::string scenario;      // headless: a scripted play
  std::string outDir;        // where screenshots and saved pictures go (and the last frame)
  std::string scene;         // start in this scene instead of the build's first
  std::string dataDir;       // the data folder (store, pictures) instead of the per-user one
  std::string lang;          // force a language ("en", "ja", ...)
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool help = false;
};

// Parses argv; on a bad option returns nullopt and fills error.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error);
const char* LaunchUsage();

// Applies the options that every frontend shares (data folder, language, screen size), runs the
// start-up hooks and loads the first scene. False if the first scene cannot be loaded.
bool StartGame(const LaunchOptions& options);

// Pictures being written are finished and their completions delivered (before the game ends or
// goes to the background), so a picture the child saved is never lost.
void FinishPendingSaves();

// Runs fixed 1/60 s frames without a display. Returns the process exit code.
int RunHeadless(const LaunchOptions& options);

}  // namespace engine
