#include "engine/frontend/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/frontend/frame_loop.h"
#include "engine/frontend/frame_times.h"
#include "engine/frontend/launch.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/screenshot.h"

namespace engine {

int FingerIds::Acquire(long long platform) {
  if (int id = Find(platform); id >= 0) return id;
  int id = 1;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const Entry& e : entries_)
      if (e.id == id) taken = true;
    if (!taken) break;
  }
  entries_.push_back({platform, id});
  return id;
}

int FingerIds::Find(long long platform) const {
  for (const Entry& e : entries_)
    if (e.platform == platform) return e.id;
  return -1;
}

int FingerIds::Release(long long platform) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].platform == platform) {
      int id = entries_[i].id;
      entries_.erase(entries_.begin() + static_cast<long>(i));
      return id;
    }
  return -1;
}

void FingerIds::Clear() { entries_.clear(); }

namespace {

bool g_videoUp = false;

bool StartVideo() {
  if (g_videoUp) return true;
  // Touches come as touches, the mouse as the mouse; neither is mirrored into the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  g_videoUp = true;
  return true;
}

// The window and the game in it. Start opens both, Step runs one frame (the frame loop calls it,
// see frame_loop.h), Stop closes them.
class WindowFrontend {
 public:
  bool Start(const LaunchOptions& options);
  // Handles what happened since the last frame, then runs and shows one frame. False once the game
  // should end (the window closed, or the frames asked for are done).
  bool Step();
  void Stop();

 private:
  void UpdateScreenSize();
  Vec2 FromWindowPoint(int x, int y) const;
  Vec2 FromTouch(float x, float y) const;
  void Handle(const SDL_Event& e);
  void ToBackground();
  void ToForeground();

  SDL_Window* window_ = nullptr;
  FingerIds fingers_;
  bool running_ = true;
  bool mouseDown_ = false;
  bool away_ = false;
  int framesLeft_ = -1;
  LaunchOptions options_;
  std::unique_ptr<ScenarioPlayer> scenario_;
  Uint64 last_ = 0;
};

void WindowFrontend::UpdateScreenSize() {
  int w = 0, h = 0;
  if (RenderDevice::active()) SDL_GetRendererOutputSize(RenderDevice::sdl(), &w, &h);
  else SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) w = h = 0;  // nothing to draw on
  if (w != Screen::width || h != Screen::height) Screen::SetSize(w, h);
}

// Window points (top-left origin, maybe fewer than the pixels on a high-density screen) to
// screen pixels from the bottom-left.
Vec2 WindowFrontend::FromWindowPoint(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1;
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(Screen::height) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 WindowFrontend::FromTouch(float x, float y) const {
  return {x * static_cast<float>(Screen::width), (1 - y) * static_cast<float>(Screen::height)};
}

void WindowFrontend::ToBackground() {
  if (away_) return;
  away_ = true;
  Input::EndAllFingers();
  FinishPendingSaves();  // the system may end a game in the background without warning
  fingers_.Clear();
  mouseDown_ = false;
}

void WindowFrontend::ToForeground() {
  if (!away_) return;
  away_ = false;
  Input::EndAllFingers();
  World::Get().NotifyApplicationResume();
}

void WindowFrontend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ToBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      ToForeground();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateScreenSize();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          ToBackground();
          UpdateScreenSize();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          UpdateScreenSize();
          ToForeground();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          running_ = false;
          break;
        default:
          break;
      }
      break;
    case SDL_FINGERDOWN:
      Input::FingerDown(fingers_.Acquire(e.tfinger.fingerId), FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (int id = fingers_.Find(e.tfinger.fingerId); id >= 0) Input::FingerMove(id, FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (int id = fingers_.Release(e.tfinger.fingerId); id >= 0) Input::FingerUp(id, FromTouch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      Input::FingerDown(Input::kMouseFinger, FromWindowPoint(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      Input::FingerMove(Input::kMouseFinger, FromWindowPoint(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      Input::FingerUp(Input::kMouseFinger, FromWindowPoint(e.button.x, e.button.y));
      break;
    default:
      break;
  }
}

bool WindowFrontend::Start(const LaunchOptions& options) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Zoravel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!window_) {
    Log::Error("cannot open a window: ", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 180);
  if (!RenderDevice::InitForWindow(window_)) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  UpdateScreenSize();
  // A played game draws new numbers each time it starts (the parental gate's questions above all);
  // a scenario plays as it does headless, from the fixed seed.
  scenario_ = WindowScenario(options);
  const uint32_t seed = scenario_ ? Random::kFixedSeed : Random::SystemSeed();
  Random::Seed(seed);
  if (scenario_) Log::Info("random numbers from the fixed seed ", seed);
  else Log::Info("random numbers seeded from the system (", seed, ")");
  LaunchOptions o = options;
  o.width = Screen::width;
  o.height = Screen::height;
  if (!StartGame(o)) {
    RenderDevice::Shutdown();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  UpdateScreenSize();  // StartGame set the size from the options
  framesLeft_ = options.frames;  // -1: until the window closes
  options_ = options;
  last_ = SDL_GetPerformanceCounter();
  return true;
}

bool WindowFrontend::Step() {
  if (!running_ || framesLeft_ == 0) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  if (!running_) return false;
  const Uint64 now = SDL_GetPerformanceCounter();
  const double elapsed = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_ = now;
  FrameTimes::Scope timed;
  if (scenario_) scenario_->BeforeFrame();
  // A scenario's frames are 1/60 s whatever the display's pace, so that its fingers play the game
  // they play headless.
  World::Get().Frame(scenario_ ? 1.0f / 60.0f : static_cast<float>(std::min(elapsed, 0.1)));
  if (scenario_) {
    scenario_->AfterFrame();
    if (scenario_->done()) {
      Log::Info("window: played \"", options_.scenario, "\" in ", scenario_->framesPlayed(), " frames with ",
                scenario_->errors(), " step(s) that could not be played, in scene \"", World::Get().activeSceneName(),
                "\"");
      scenario_.reset();
    }
  }
  if (framesLeft_ > 0 && --framesLeft_ == 0 && !options_.outDir.empty() && Screenshots::writePng) {
    auto shot = std::filesystem::path(options_.outDir) / "last_frame.png";
    if (Screenshots::writePng(shot)) Log::Info("the last frame is in ", shot.string());
  }
  if (Screen::HasArea()) RenderDevice::Present();
  return running_ && framesLeft_ != 0;
}

void WindowFrontend::Stop() {
  Log::Info("window closed");
  // Objects go while everything they hold on to still exists (textures, handles).
  FinishPendingSaves();
  WriteFrameTimes(options_);
  scenario_.reset();
  World::Get().Reset();
  RenderDevice::Shutdown();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
}

}  // namespace

bool DisplayAvailable() { return StartVideo(); }

int RunWindow(const LaunchOptions& givenOptions) {
  if (!StartVideo()) {
    Log::Error("no display: ", SDL_GetError());
    return 1;
  }
  LaunchOptions options = givenOptions;
  ApplyHostDefaults(options);
  // Lives until the loop's last frame: in the browser that is long after this returns.
  auto* frontend = new WindowFrontend();
  if (!frontend->Start(options)) {
    delete frontend;
    SDL_Quit();
    g_videoUp = false;
    return 1;
  }
  return RunFrameLoop([frontend] { return frontend->Step(); },
                      [frontend] {
                        frontend->Stop();
                        delete frontend;
                        SDL_Quit();
                        g_videoUp = false;
                      });
}

}  // namespace engine
