/*
 * Turns command-line arguments into LaunchOptions and brings the game up and down from them.
 * StartGame does the common start-up; RunHeadless wraps it with a fixed seed, silent output and a
 * software renderer, plays a scenario or a plain count of frames, then writes the results and
 * tears down. WindowScenario prepares a player for the caller to drive. The settings are
 * process-wide, so they are applied before the first scene loads.
 */
#include "engine/frontend/launch.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/frontend/frame_times.h"
#include "engine/frontend/scenario.h"
#include "engine/image/image_saver.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/screenshot.h"
#include "engine/services/links.h"
#include "engine/services/usage_reporting.h"
#include "engine/storage/data_folder.h"

namespace engine {

namespace {
// Accepts a whole decimal string from 0 to 100000000 and leaves out untouched on failure. "12x"
// fails because parsing stops at the x, and a number too big for long is clamped by strtol to a
// value still above the limit.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

const char* LaunchUsage() {
  return "usage: zoravel [--headless [--frames N] [--out DIR] [--draw-every-frame]]\n"
         "               [--scenario FILE] [--frame-times FILE]\n"
         "               [--fullscreen | --windowed] [--size WxH] [--scene NAME]\n"
         "               [--data-dir DIR] [--lang CODE]\n";
}

// Reads left to right, so a repeated option keeps its last value. The caller should pass an empty
// error, since the --frames branch keeps any text already in it.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. A value that itself starts with "--" is taken too.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--windowed") o.fullscreen = false;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--frames") {
      // The comma expression sets the message and still returns nullopt. If value() has already
      // reported a missing argument, that message is kept; otherwise the count was bad.
      if (!value(v) || !ParseInt(v, o.frames)) return error = error.empty() ? "--frames takes a count" : error, std::nullopt;
    } else if (a == "--scenario") {
      if (!value(o.scenario)) return std::nullopt;
    } else if (a == "--frame-times") {
      if (!value(o.frameTimesFile)) return std::nullopt;
      // Asking for the file also turns the timing on; without it there would be no frames to
      // write.
      o.timeFrames = true;
    } else if (a == "--draw-every-frame") {
      o.drawEveryFrame = true;
    } else if (a == "--out") {
      if (!value(o.outDir)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--lang") {
      if (!value(o.lang)) return std::nullopt;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x" leaves an empty
      // height, which ParseInt refuses.
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) || !ParseInt(v.substr(x + 1), o.height) ||
          o.width < 16 || o.height < 16)
        return error = "--size takes WxH, e.g. 1280x720", std::nullopt;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

bool StartGame(const LaunchOptions& options) {
  if (!options.dataDir.empty()) DataFolder::SetRoot(options.dataDir);
  if (!options.lang.empty()) Platform::language = options.lang;
  Screen::SetSize(options.width, options.height);
  // From the first frame on: the start-up of the game is timed too.
  if (options.timeFrames) FrameTimes::Start();
  // The hooks run once the data folder, language and screen size are set, and before any scene is
  // loaded here.
  StartupHooks::RunAll();
  std::string first = options.scene;
  if (first.empty()) {
    const auto& scenes = Project::Get().scenes();
    if (scenes.empty()) {
      Log::Error("the project lists no scenes");
      return false;
    }
    first = scenes.front();
  }
  return World::Get().LoadSceneNow(first);
}

void FinishPendingSaves() { ImageSaver::Finish(); }

// A failed write is logged by FrameTimes::Write and does not change the exit code.
void WriteFrameTimes(const LaunchOptions& options) {
  if (!options.frameTimesFile.empty()) FrameTimes::Write(options.frameTimesFile);
}

std::unique_ptr<ScenarioPlayer> WindowScenario(const LaunchOptions& options) {
  if (options.scenario.empty()) return nullptr;
  std::string error;
  auto scenario = Scenario::Load(options.scenario, error);
  if (!scenario) {
    Log::Error(error);
    Log::Error("the scenario \"", options.scenario, "\" is not played; the game starts as usual");
    return nullptr;
  }
  Log::Info("playing the scenario \"", options.scenario, "\" in frames of 1/60 s");
  auto player = std::make_unique<ScenarioPlayer>(std::move(*scenario), options.outDir);
  // With no output folder given, the shots have nowhere to go, so their files are skipped.
  if (options.outDir.empty()) player->SkipShotFiles();
  return player;
}

// Returns 1 when the scenario cannot be read, the first scene does not load or a scenario step
// fails, and 0 otherwise.
int RunHeadless(const LaunchOptions& options) {
  // Headless runs repeat exactly: the same seed every time, whatever ran before in the process.
  Random::Seed(Random::kFixedSeed);
  Log::Info("random numbers from the fixed seed ", Random::kFixedSeed);
  // No one listens to a headless run: sounds are only logged, and links only recorded.
  Audio::UseSilentOutput();
  Links::recordOnly = true;
  std::optional<Scenario> scenario;
  // Loaded before the renderer starts, so this failure can return without shutting anything down.
  if (!options.scenario.empty()) {
    std::string error;
    scenario = Scenario::Load(options.scenario, error);
    if (!scenario) {
      Log::Error(error);
      return 1;
    }
  }
  // Frames are drawn in software into an image, so screenshots show what a window would.
  Screen::SetSize(options.width, options.height);
  if (options.drawEveryFrame) RenderDevice::SetDrawOnlyReadFrames(false);
  // Not fatal: the game logic still runs without a renderer.
  if (!RenderDevice::InitHeadless()) Log::Warn("headless: running without drawing");
  if (!StartGame(options)) {
    RenderDevice::Shutdown();
    return 1;
  }
  int code = 0;
  if (scenario) {
    // The whole scenario, then --frames more if given.
    ScenarioPlayer player(std::move(*scenario), options.outDir);
    // The default of -1 means no extra frames here, whereas the plain run below takes it as 600.
    int played = player.Run(options.frames >= 0 ? options.frames : 0);
    Log::Info("headless run played \"", options.scenario, "\" in ", played, " frames, ending in scene \"",
              World::Get().activeSceneName(), "\"");
    // Only the exit code changes; the last frame and the frame times are still written below.
    if (player.errors() > 0) {
      Log::Error("the scenario had ", player.errors(), " step(s) that could not be played");
      code = 1;
    }
  } else {
    // 600 frames of 1/60 s are 10 seconds of game time.
    const int frames = options.frames >= 0 ? options.frames : 600;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < frames; ++i) {
      // Lives for one pass of the loop, so its destructor records the time just after Frame
      // returns.
      FrameTimes::Scope timed;
      World::Get().Frame(dt);
    }
    Log::Info("headless run ended after ", frames, " frames in scene \"", World::Get().activeSceneName(), "\"");
  }
  if (!options.outDir.empty() && Screenshots::writePng) {
    auto last = std::filesystem::path(options.outDir) / "last_frame.png";
    if (Screenshots::writePng(last)) Log::Info("the last frame is in ", last.string());
  }
  // Objects go while everything they hold on to still exists (textures, handles).
  FinishPendingSaves();
  WriteFrameTimes(options);
  World::Get().Reset();
  RenderDevice::Shutdown();
  return code;
}

}  // namespace engine
