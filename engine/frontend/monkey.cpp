/*
 * Plays the game with random fingers, one forked process per seed, and sorts the ways a play can
 * end badly. In the child, PlayMonkeySeed lets Hands send input before each World frame, checks
 * that positions are finite and writes the frame's number to a pipe. In the parent, RunMonkey
 * follows that pipe through FollowProgress, kills a child that falls silent and reads its exit
 * status. A finding is printed with a command line that replays its seed.
 */
#include "engine/frontend/monkey.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/frontend/launch.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/services/links.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Limits the fingers BeforeFrame puts down; the taps of a burst do not check it.
constexpr int kMaxFingers = 5;
// A code of its own, so RunMonkey can tell this ending from the 1 of a failed start.
constexpr int kNonFiniteExit = 2;

// One play's random hands. Every choice comes from the play's own generator, so a seed replays.
class Hands {
 public:
  Hands(uint32_t seed, int width, int height, std::vector<std::string> scenes)
      : rng_(seed), width_(width), height_(height), scenes_(std::move(scenes)) {}

  // What the hands did, for a person reading a run.
  struct Counts {
    int downs = 0, onObjects = 0, onButtons = 0, glides = 0, lifts = 0, cancels = 0, taps = 0, resumes = 0,
        sceneChanges = 0;
  };
  const Counts& counts() const { return counts_; }

  // One frame's input. A resume or a scene change takes the whole turn, so no finger lands or
  // moves then. The order of the random draws is part of a seed's meaning: adding or moving one
  // changes all that follows in every replay.
  void BeforeFrame() {
    // A chance of 0.002 a frame comes to about once in 500 frames, or some 8 seconds of play.
    if (Chance(0.002)) return Resume();
    if (Chance(0.0015) && !scenes_.empty()) {
      ++counts_.sceneChanges;
      World::Get().LoadScene(scenes_[Pick(scenes_.size())]);
      return;
    }
    if (Chance(0.004)) {
      // Gives 2 to 7 taps, one a frame, all at the point chosen once below. A new burst replaces
      // one still running.
      burst_ = 2 + static_cast<int>(Pick(6));  // a child hammering one button
      burstAt_ = ButtonPoint();
    }
    if (burst_ > 0) TapBurst();

    // Counted after the burst, which may have added a finger. With 2 down, a group landing adds 1
    // to 3, so it never passes five.
    const int down = static_cast<int>(fingers_.size());
    const double newFinger = down == 0 ? 0.05 : 0.015;
    if (down < kMaxFingers && Chance(newFinger)) {
      // Several at once now and then: two hands landing together.
      const int count = Chance(0.2) ? 1 + static_cast<int>(Pick(kMaxFingers - down)) : 1;
      for (int i = 0; i < count; ++i) Down();
    }
    // The ids are copied first because MoveOrLift erases from fingers_, which would break a loop
    // running over the map itself.
    std::vector<int> ids;
    for (auto& [id, f] : fingers_) ids.push_back(id);
    for (int id : ids) MoveOrLift(id);
  }

 private:
  struct Finger {
    Vec2 at, target;
    // Frames left until at reaches target; 0 means the finger is resting.
    int glideLeft = 0;
  };

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Zero is handled apart because n - 1 would wrap around. The 0 returned then is no valid index,
  // so callers that index a list check for an empty one first.
  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  float Between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

  Vec2 AnyPoint() { return {Between(0, static_cast<float>(width_)), Between(0, static_cast<float>(height_))}; }

  Vec2 ObjectPoint() {
    Camera* camera = Camera::main();
    auto colliders = World::Get().FindObjectsOfType<Collider2D>();
    if (!camera || colliders.empty()) return AnyPoint();
    const Vec3 p = colliders[Pick(colliders.size())]->object().transform().position();
    const Vec3 s = camera->WorldToScreenPoint(p);
    // Keeps an infinite or NaN projection from being sent as a finger position. Finite points are
    // not clamped and may lie off the screen.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return AnyPoint();
    return {s.x, s.y};
  }

  Vec2 ButtonPoint() {
    auto controls = World::Get().FindObjectsOfType<Selectable>();
    if (controls.empty()) return AnyPoint();
    Object& o = controls[Pick(controls.size())]->object();
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) return AnyPoint();
    const Rect r = rt->ScreenRect();
    // Aims at the middle 60 percent each way: a control at x 100 and 50 wide is touched between
    // 110 and 140.
    return {r.x + r.width * Between(0.2f, 0.8f), r.y + r.height * Between(0.2f, 0.8f)};
  }

  // The lowest unused id, so ids are reused after a lift: with 0 and 2 held, the next is 1.
  int FreeId() {
    for (int id = 0;; ++id)
      if (!fingers_.count(id)) return id;
  }

  void Down() {
    // Two in five land anywhere, two in five on an object and one in five on a button. The counts
    // record the aim, even where it fell back to a random point.
    const double where = Between(0, 1);
    const Vec2 p = where < 0.4 ? AnyPoint() : where < 0.8 ? ObjectPoint() : ButtonPoint();
    ++counts_.downs;
    counts_.onObjects += where >= 0.4 && where < 0.8;
    counts_.onButtons += where >= 0.8;
    const int id = FreeId();
    fingers_[id] = Finger{p, p, 0};
    Input::FingerDown(id, p);
  }

  void MoveOrLift(int id) {
    // This reference dies with the erase, so the branches that erase return at once.
    Finger& f = fingers_[id];
    if (Chance(0.004)) {
      Input::FingerCancel(id);
      fingers_.erase(id);
      ++counts_.cancels;
      return;
    }
    // Only a resting finger is lifted, while the cancel above can also strike in the middle of a
    // glide.
    if (f.glideLeft == 0 && Chance(0.03)) {
      Input::FingerUp(id, f.at);
      fingers_.erase(id);
      ++counts_.lifts;
      return;
    }
    if (f.glideLeft == 0 && Chance(0.05)) {
      // A glide somewhere: across the screen, onto an object, or just off the edge.
      const double where = Between(0, 1);
      f.target = where < 0.5 ? AnyPoint() : where < 0.8 ? ObjectPoint()
                                                         : Vec2{Between(-40, static_cast<float>(width_) + 40),
                                                                Between(-40, static_cast<float>(height_) + 40)};
      // A glide lasts 5 to 64 frames.
      f.glideLeft = 5 + static_cast<int>(Pick(60));
      ++counts_.glides;
    }
    if (f.glideLeft > 0) {
      // Covers 1/glideLeft of what remains, which makes even steps: 120 pixels with 4 frames left
      // go 30, then 30 of 90, 30 of 60 and the last 30, ending on the target.
      f.at = f.at + (f.target - f.at) * (1.0f / static_cast<float>(f.glideLeft));
      --f.glideLeft;
      Input::FingerMove(id, f.at);
    } else if (Chance(0.3)) {
      f.at = f.at + Vec2{Between(-3, 3), Between(-3, 3)};  // a finger is never quite still
      Input::FingerMove(id, f.at);
    }
  }

  void TapBurst() {
    --burst_;
    ++counts_.taps;
    const int id = FreeId();
    if (Chance(0.5)) {
      // Down and up between the same two frames.
      Input::FingerDown(id, burstAt_);
      // This finger never enters fingers_, so its id is free again at once.
      Input::FingerUp(id, burstAt_);
    } else {
      Input::FingerDown(id, burstAt_);
      // The other half of the taps stay down as ordinary fingers until MoveOrLift lifts or cancels
      // them.
      fingers_[id] = Finger{burstAt_, burstAt_, 0};
    }
  }

  void Resume() {
    ++counts_.resumes;
    Input::EndAllFingers();
    // Must go together with EndAllFingers, or later frames would move fingers that Input has
    // already ended.
    fingers_.clear();
    burst_ = 0;
    World::Get().NotifyApplicationResume();
  }

  // The standard fixes this generator's numbers but not how the distributions use them, so a seed
  // may play differently with another standard library.
  std::mt19937 rng_;
  int width_, height_;
  std::vector<std::string> scenes_;
  std::map<int, Finger> fingers_;
  int burst_ = 0;
  Vec2 burstAt_;
  Counts counts_;
};

// The first object with a position that is not finite, or nullptr.
const Object* NonFinite() {
  for (const auto& o : World::Get().objects()) {
    if (!o || o->destroyed()) continue;
    const Vec3 p = o->transform().position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return o.get();
  }
  return nullptr;
}

std::string ReplayLine(const MonkeyOptions& o, uint32_t seed) {
  return "zoravel_monkey --seed " + std::to_string(seed) + " --seeds 1 --frames " + std::to_string(o.frames) +
         " --size " + std::to_string(o.width) + "x" + std::to_string(o.height);
}

// Follows one child's frames; false when it stopped sending them for longer than the timeout.
bool FollowProgress(int fd, double timeout, long long& frames) {
  // Poll takes milliseconds: 2.5 s becomes 2500.
  const int ms = static_cast<int>(timeout * 1000);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int frame = 0;
    // Writes this small are atomic on a pipe, so a read gets a whole frame number.
    const ssize_t n = ::read(fd, &frame, sizeof frame);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes only when every write end is closed, which is why RunMonkey closes its own
    // copy before following.
    if (n <= 0) return true;  // the child is done (or gone): its status tells
    // Frames count from 0, so after number 0 one frame is done.
    frames = frame + 1;
  }
}

}  // namespace

// Changes process-wide state such as the seed, audio, links and log level, so RunMonkey calls it
// only in a child. A negative progressFd means no one is following.
int PlayMonkeySeed(const MonkeyOptions& options, uint32_t seed, int progressFd) {
  // The game's random numbers and the hands' come from separate generators with the same seed, so
  // a draw in one does not shift the other.
  Random::Seed(seed);
  Audio::UseSilentOutput();
  Links::recordOnly = true;  // a monkey that finds the grown-ups' buttons opens nothing
  Log::SetMinimumLevel(LogLevel::Warning);
  const std::vector<std::string> scenes = Project::Get().scenes();
  if (scenes.empty()) {
    Log::Error("monkey: the project lists no scenes");
    return 1;
  }
  LaunchOptions launch;
  launch.width = options.width;
  launch.height = options.height;
  // Each seed gets its own folder, so one play does not start from what another seed saved.
  launch.dataDir = (std::filesystem::path(options.dataRoot) / ("seed-" + std::to_string(seed))).string();
  launch.scene = scenes[seed % scenes.size()];  // consecutive seeds start in every scene in turn
  Screen::SetSize(options.width, options.height);
  if (!RenderDevice::InitHeadless()) Log::Warn("monkey: running without drawing");
  if (!StartGame(launch)) return 1;

  Hands hands(seed, options.width, options.height, scenes);
  int code = 0;
  for (int frame = 0; frame < options.frames; ++frame) {
    hands.BeforeFrame();
    World::Get().Frame(1.0f / 60.0f);
    // Checked after every frame, so the message names the first frame that ended with a bad
    // position.
    if (const Object* bad = NonFinite()) {
      const Vec3 p = bad->transform().position();
      std::fprintf(stderr, "monkey: seed %u, frame %d, scene \"%s\": \"%s\" is at (%g, %g, %g)\n", seed, frame,
                   World::Get().activeSceneName().c_str(), bad->name.c_str(), p.x, p.y, p.z);
      code = kNonFiniteExit;
      // Leaves the loop instead of returning, so the counts and the shutdown below still run.
      break;
    }
    // Sent only after the check, so a frame that fails it is not counted. A failed write ends the
    // play early without changing the code.
    if (progressFd >= 0 && ::write(progressFd, &frame, sizeof frame) < 0) break;
  }
  if (options.verbose) {
    const auto& c = hands.counts();
    std::printf("monkey: seed %u from \"%s\" to \"%s\": %d fingers down (%d on objects, %d on buttons), %d glides, "
                "%d lifts, %d cancels, %d quick taps, %d returns from the background, %d scene changes\n",
                seed, launch.scene.c_str(), World::Get().activeSceneName().c_str(), c.downs, c.onObjects, c.onButtons,
                c.glides, c.lifts, c.cancels, c.taps, c.resumes, c.sceneChanges);
  }
  FinishPendingSaves();
  World::Get().Reset();
  RenderDevice::Shutdown();
  return code;
}

MonkeyReport RunMonkey(const MonkeyOptions& options) {
  MonkeyOptions o = options;
  std::filesystem::path made;
  if (o.dataRoot.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoravel-monkey-XXXXXX").string();
    if (::mkdtemp(pattern.data())) made = pattern;
    o.dataRoot = made.string();
  }
  ::signal(SIGPIPE, SIG_IGN);
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);

  MonkeyReport report;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  for (uint32_t seed = o.firstSeed;; ++seed) {
    const int played = report.seeds;
    // Plays at least o.seeds, then goes on while time is left: with 10 seeds and 60 seconds, an
    // eleventh starts only if the first ten took less than 60. The clock is read between plays, so
    // the last may run over.
    if (played >= o.seeds && !(o.seconds > 0 && elapsed() < o.seconds)) break;

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      std::fprintf(stderr, "monkey: cannot make a pipe (%s)\n", std::strerror(errno));
      ++report.failed;
      break;
    }
    // A crash or hang stays in the child, and each play starts from a process in which the game
    // has not run.
    const pid_t child = ::fork();
    if (child < 0) {
      std::fprintf(stderr, "monkey: cannot start a play (%s)\n", std::strerror(errno));
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      ++report.failed;
      break;
    }
    if (child == 0) {
      ::close(pipeFds[0]);
      const int code = PlayMonkeySeed(o, seed, pipeFds[1]);
      ::close(pipeFds[1]);
      std::fflush(nullptr);
      std::exit(code);  // exit handlers run: a leak checker reports here
    }
    ::close(pipeFds[1]);
    long long frames = 0;
    const bool kept = FollowProgress(pipeFds[0], o.frameTimeout, frames);
    ::close(pipeFds[0]);
    // Must come before the wait, which would otherwise block on a hung child.
    if (!kept) ::kill(child, SIGKILL);
    int status = 0;
    // Waits again if a signal interrupts it, so the status is filled in before it is read below.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ++report.seeds;
    report.frames += frames;

    std::string finding;
    // Tested first, because a child killed for hanging also ends by a signal and would count as a
    // crash.
    if (!kept) {
      ++report.hangs;
      char timeout[32];
      std::snprintf(timeout, sizeof timeout, "%g", o.frameTimeout);
      finding = std::string("no frame for ") + timeout + " s after frame " + std::to_string(frames) + ": hung";
    } else if (WIFSIGNALED(status)) {
      ++report.crashes;
      finding = std::string("crashed (") + strsignal(WTERMSIG(status)) + ") after frame " + std::to_string(frames);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNonFiniteExit) {
      ++report.nonFinite;
      finding = "a position stopped being finite (see above)";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++report.failed;
      finding = "ended with code " + std::to_string(WEXITSTATUS(status)) +
                " after frame " + std::to_string(frames) + " (a sanitizer report or an error above)";
    }
    if (!finding.empty()) {
      std::fprintf(stderr, "monkey: seed %u %s\n  replay: %s\n", seed, finding.c_str(), ReplayLine(o, seed).c_str());
    }
  }
  // Set only for the folder created above, so a dataRoot given by the caller is kept. The error
  // code makes a failed removal silent instead of throwing.
  if (!made.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  }
  return report;
}

}  // namespace engine
