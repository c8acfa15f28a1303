// Starting the game: options from the command line, and the frontends that drive the frame loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ScenarioPlayer;

struct LaunchOptions {
  bool headless = false;
  int frames = -1;           // headless: frames to run (-1: 600); with a scenario, frames after it ends;
                             // window: quit after this many (-1: when closed)
  std::string scenario;      // a scripted play (headless: exit code 1 if it cannot be played; a window
                             // logs it and plays the game as usual)
  std::string outDir;        // where screenshots and saved pictures go (and the last frame)
  std::string scene;         // start in this scene instead of the build's first
  std::string dataDir;       // the data folder (store, pictures) instead of the per-user one
  std::string lang;          // force a language ("en", "ja", ...)
  bool timeFrames = false;   // keep every frame's time (engine/frontend/frame_times.h)
  std::string frameTimesFile;  // ... and write them here at the end of the run
  bool drawEveryFrame = false;  // headless: rasterise every frame, not only the frames read
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool help = false;
};

// Parses argv; on a bad option returns nullopt and fills error.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error);
const char* LaunchUsage();

// Applies the options that every frontend shares (data folder, language, screen size, frame
// times), runs the start-up hooks and loads the first scene. False if the first scene cannot be
// loaded.
bool StartGame(const LaunchOptions& options);

// Pictures being written are finished and their completions delivered (before the game ends or
// goes to the background), so a picture the child saved is never lost.
void FinishPendingSaves();

// Writes the frame times kept, if the options ask for a file.
void WriteFrameTimes(const LaunchOptions& options);

// The scenario a window plays, or nullptr without one. A scenario that cannot be read is logged and
// the game plays as usual.
std::unique_ptr<ScenarioPlayer> WindowScenario(const LaunchOptions& options);

// Runs fixed 1/60 s frames without a display. Returns the process exit code.
int RunHeadless(const LaunchOptions& options);

}  // namespace engine
