// The Savana level as shipped, one whole frame of the world at a time, each logic-and-physics case
// against its peer in the same run: bare Box2D stepping a copy of the game's own physics world
// (bench/box2d_copy.h: every body, fixture, filter, sensor and joint as it stands, with the game's
// kinematic and static bodies moved as the game moved them in each step).
//
//   SavanaHerdInPlay/<animals>/<weather>  that many animals dropped around and above the boat
//       (bumping, floating, climbing out; picked up and dropped again every 2.5 s so that they keep
//       falling), weather 0 clear, 1 rain, 2 rain with lightning. Counters: game_us and bare_us per
//       frame, their ratio, over the same frames of the same cycles, taken in turns; Box2D's own
//       step in each (game_step_us, bare_step_us), its contacts after a step (game_contacts,
//       bare_contacts) and the bodies awake at the end (b2_awake, bare_awake).
//   SavanaHerdStacked  the level's own eight animals stacked on the boat, every body asleep.
//   SavanaFrameRendered1080p, SavanaFrameRenderedOpenGL1080p  the herd in play drawn by the
//       software renderer and by OpenGL (where there is a display: run under xvfb-run for llvmpipe).
//
// Content comes from the game's assets; saved data goes to a temporary folder and sound to the
// silent output.
//
// The drawn cases rasterise and finish every frame inside its timing (the software renderer would
// otherwise keep the pixels of a frame nobody reads; OpenGL's frame is waited for and shown), and
// so do their warm-up frames, so no earlier work lands in a timed frame. They report the fill:
// the pixels drawn per frame in screens (pixels drawn / screen pixels), and the frame of the level
// alone (without the 30 more animals) is BM_SavanaLevelFill1080p.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game_content.h"

#include "box2d_copy.h"

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/draw.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/drag/stack_counter.h"
#include "game/world/commands_manager_script.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60;
constexpr int kSettleFrames = 300;
constexpr int kExtraBodies = 30;

const char* const kAnimals[] = {"Elephant", "Giraffe", "Zebra", "Lion", "Hippo", "Rhino", "Crocodile", "Flamingo"};
constexpr int kAnimalCount = static_cast<int>(sizeof(kAnimals) / sizeof(kAnimals[0]));

void Frames(int n) {
  for (int i = 0; i < n; ++i) World::Get().Frame(kDt);
}

// A fresh world with the level loaded on a screen of this size.
bool LoadSavana(int width = 1920, int height = 1080) {
  static bench_support::GameContent content("savana-bench");
  World& w = World::Get();
  w.Reset();
  Input::Reset();
  SceneFile::ClearCache();
  Screen::SetSize(width, height);
  if (!w.LoadSceneNow("Savana")) return false;
  Frames(1);
  return w.Find("Boat") != nullptr;
}

Vec2 BoatPosition() {
  Object* boat = World::Get().Find("Boat");
  return boat ? boat->transform().position().xy() : Vec2{};
}

// Picks an animal up, puts it at `at` and lets go, as a finger would (it leaves the island too).
void Carry(Object& animal, Vec2 at) {
  animal.SendMessage("OnStartDrag");
  const Vec3 p = animal.transform().position();
  animal.transform().SetPosition({at.x, at.y, p.z});
  if (auto* body = animal.GetComponent<Rigidbody2D>()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  animal.SendMessage("OnStopDrag");
}

// Where the i-th of `count` dropped animals is let go: a loose grid around and above the boat, so
// that some land on the deck, some in the sea beside it, and they bump into each other on the way
// down (6 columns for 30, wider rows for more).
Vec2 DropPoint(int i, int count, Vec2 boat) {
  const int columns = std::max(6, static_cast<int>(std::ceil(std::sqrt(count * 2.0))));
  const float col = static_cast<float>(i % columns), row = static_cast<float>(i / columns);
  const float left = boat.x - 10 - static_cast<float>(columns - 6) * 2;
  return {left + col * 4 + (static_cast<int>(row) % 2) * 1.5f, boat.y + 3 + row * 3};
}

// `count` more animals made from the templates, carried to their drop points and let go. Carried
// from its template's place, an animal is kept inside the view by the drag: a drop point beyond
// the view's side becomes a point on its edge. For a few animals that is a few more on the edges;
// a herd larger than the default one would start as piles of a hundred animals on the same spots
// (a quarter of a million contacts in one step at 1000 animals, whose memory Box2D keeps and hands
// out again, scattered, for the rest of the run, slowing every later step of the game's world but
// not of its fresh copy). So each animal of a big herd is put at its drop point first and picked
// up there: beyond the view's side the drag lets it go where it is carried, as in every re-drop.
std::vector<Handle<Object>> DropExtraAnimals(int count = kExtraBodies) {
  World& w = World::Get();
  std::vector<Handle<Object>> made;
  for (int i = 0; i < count; ++i)
    if (Object* o = w.Instantiate(kAnimals[i % kAnimalCount])) made.push_back(o);
  Frames(1);  // their Start runs
  const Vec2 boat = BoatPosition();
  for (size_t i = 0; i < made.size(); ++i)
    if (Object* o = made[i].get()) {
      const Vec2 at = DropPoint(static_cast<int>(i), count, boat);
      if (count > kExtraBodies) o->transform().SetPosition({at.x, at.y, o->transform().position().z});
      Carry(*o, at);
    }
  return made;
}

void Redrop(const std::vector<Handle<Object>>& herd) {
  const Vec2 boat = BoatPosition();
  for (size_t i = 0; i < herd.size(); ++i)
    if (Object* o = herd[i].get()) Carry(*o, DropPoint(static_cast<int>(i), static_cast<int>(herd.size()), boat));
}

// Bodies in the world, and how many of them were still moving (awake) at the end.
void BodyCounters(benchmark::State& state) {
  int bodies = 0, awake = 0;
  for (Rigidbody2D* b : World::Get().FindObjectsOfType<Rigidbody2D>()) {
    ++bodies;
    if (b->IsAwake()) ++awake;
  }
  state.counters["bodies"] = bodies;
  state.counters["awake"] = awake;
}

void TimeFrames(benchmark::State& state) {
  for (auto _ : state) World::Get().Frame(kDt);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items: frames");
  BodyCounters(state);
}

// One frame drawn to the end: rasterised and finished, shown in a window.
void DrawnFrame() {
  World::Get().Frame(kDt);
  RenderDevice::Finish();
  RenderDevice::Present();
}
void DrawnFrames(int n) {
  for (int i = 0; i < n; ++i) DrawnFrame();
}

// Drawn frames timed, with the draw calls and the fill per frame.
void TimeDrawnFrames(benchmark::State& state) {
  Draw::ResetCounters();
  for (auto _ : state) DrawnFrame();
  const double frames = static_cast<double>(state.iterations());
  state.counters["draws_per_frame"] = Draw::drawCallCount() / frames;
  state.counters["fill_screens"] =
      Draw::pixelsDrawn() / frames / (static_cast<double>(RenderDevice::width()) * RenderDevice::height());
  state.SetItemsProcessed(state.iterations());
  BodyCounters(state);
}

void SetWeather(int weather) {
  auto* commands = World::Get().FindObjectOfType<zoravel::CommandsManagerScript>();
  if (!commands || weather == 0) return;
  commands->SetCurrentWeather(weather == 1 ? zoravel::WeatherStatus::Rain : zoravel::WeatherStatus::Lightning);
}

// Counts the game's fixed steps, so that the copy steps in the same frames, and reads what the
// game's fixed updates put on its bodies for the step (made last, it runs after them).
class BenchStepCounter : public Component {
 public:
  int steps = 0;
  std::vector<bench_support::SourcePush> pushes;
  void FixedUpdate() override {
    ++steps;
    pushes.clear();
    bench_support::ReadPushes(PhysicsSystem::Get().world(), pushes);
  }
};
ZV_COMPONENT(BenchStepCounter) {}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One cycle for the game and its peer: the copy is made from the game's world as it stands, the
// game runs `frames` frames (each timed on its own; the poses of its kinematic and static bodies
// are recorded between them), then the copy runs the same frames with the same steps and poses.
// gameStep and bareStep: the time Box2D's own step took in each (its profile's clock, in ms);
// gameContacts and bareContacts: Box2D's contacts after each step, summed; gameAwake and bareAwake:
// the bodies that move (not static) and are awake in each world at the end.
struct Cycle {
  double game = 0, bare = 0, gameStep = 0, bareStep = 0, gameContacts = 0, bareContacts = 0;
  int bodies = 0, fixtures = 0, joints = 0, skippedJoints = 0, gameAwake = 0, bareAwake = 0, steps = 0;
};
int AwakeBodies(b2World& w) {
  int n = 0;
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->GetType() != b2_staticBody && b->IsAwake();
  return n;
}
Cycle RunCycle(int frames, BenchStepCounter& counter) {
  PhysicsSystem& ps = PhysicsSystem::Get();
  Physics2D::SyncTransforms();  // what the game's next step does first
  auto layerOf = [](b2Fixture* f) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    return c ? c->object().layer : -1;
  };
  bench_support::Box2DCopy copy(ps.world(), ps.matrix, layerOf);
  std::vector<bench_support::FrameRecord> poses(static_cast<size_t>(frames));
  std::vector<char> stepped(static_cast<size_t>(frames), 0);
  Cycle out;
  for (int f = 0; f < frames; ++f) {
    const int before = counter.steps;
    const auto t0 = Clock::now();
    World::Get().Frame(kDt);
    out.game += Seconds(Clock::now() - t0);
    stepped[size_t(f)] = counter.steps != before;
    if (stepped[size_t(f)]) {
      out.gameStep += ps.world().GetProfile().step;
      out.gameContacts += ps.world().GetContactCount();
      ++out.steps;
    }
    if (!stepped[size_t(f)]) counter.pushes.clear();
    copy.Record(ps.world(), counter.pushes, poses[size_t(f)]);
  }
  const auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) {
    copy.Replay(poses[size_t(f)], stepped[size_t(f)] != 0, Time::fixedDeltaTime);
    if (stepped[size_t(f)]) {
      out.bareStep += copy.world().GetProfile().step;
      out.bareContacts += copy.world().GetContactCount();
    }
  }
  out.bare = Seconds(Clock::now() - t0);
  out.gameAwake = AwakeBodies(ps.world());
  out.bareAwake = AwakeBodies(copy.world());
  out.bodies = copy.bodyCount();
  out.fixtures = copy.fixtureCount();
  out.joints = copy.jointCount();
  out.skippedJoints = copy.skippedJoints();
  return out;
}

constexpr int kCycleFrames = 150;

// Runs cycles while the benchmark asks for iterations (one iteration: one cycle of kCycleFrames
// frames); the manual time is the game's for the whole cycle, game_us and bare_us are per frame.
void TimeCycles(benchmark::State& state, const std::vector<Handle<Object>>& herd) {
  Object* probe = World::Get().CreateObject("BenchStepCounter");
  auto* counter = probe->AddComponent<BenchStepCounter>();
  Frames(1);
  double game = 0, bare = 0, gameStep = 0, bareStep = 0, gameContacts = 0, bareContacts = 0;
  int64_t frames = 0, steps = 0;
  Cycle last;
  for (auto _ : state) {
    if (!herd.empty()) Redrop(herd);
    last = RunCycle(kCycleFrames, *counter);
    game += last.game;
    bare += last.bare;
    gameStep += last.gameStep;
    bareStep += last.bareStep;
    gameContacts += last.gameContacts;
    steps += last.steps;
    bareContacts += last.bareContacts;
    frames += kCycleFrames;
    state.SetIterationTime(last.game);
  }
  const double gameUs = game / static_cast<double>(frames) * 1e6, bareUs = bare / static_cast<double>(frames) * 1e6;
  state.counters["game_us"] = gameUs;
  state.counters["bare_us"] = bareUs;
  state.counters["ratio"] = bareUs > 0 ? gameUs / bareUs : 0;
  state.counters["over_us"] = gameUs - bareUs;
  // Box2D's step inside each, per frame: the rest of game_us is the game's own work.
  state.counters["game_step_us"] = gameStep / static_cast<double>(frames) * 1e3;
  state.counters["bare_step_us"] = bareStep / static_cast<double>(frames) * 1e3;
  // Box2D's contacts after a step in each world, and the bodies awake in each at the end of the
  // last cycle: the two worlds should do the same work.
  const double perStep = steps > 0 ? 1.0 / static_cast<double>(steps) : 0;
  state.counters["game_contacts"] = gameContacts * perStep;
  state.counters["bare_contacts"] = bareContacts * perStep;
  state.counters["b2_awake"] = last.gameAwake;
  state.counters["bare_awake"] = last.bareAwake;
  state.counters["b2_bodies"] = last.bodies;
  state.counters["b2_fixtures"] = last.fixtures;
  state.counters["b2_joints"] = last.joints;
  state.counters["joints_not_copied"] = last.skippedJoints;
  BodyCounters(state);
}

void BM_SavanaHerdInPlay(benchmark::State& state) {
  if (!LoadSavana()) {
    state.SkipWithError("the Savana scene did not load");
    return;
  }
  SetWeather(static_cast<int>(state.range(1)));
  const auto herd = DropExtraAnimals(static_cast<int>(state.range(0)));
  Frames(kWarmUpFrames);
  TimeCycles(state, herd);
  state.counters["dropped"] = static_cast<double>(herd.size());
  World::Get().Reset();
}
BENCHMARK(BM_SavanaHerdInPlay)
    ->ArgNames({"animals", "weather"})
    ->Args({kExtraBodies, 0})
    ->Args({kExtraBodies, 1})
    ->Args({kExtraBodies, 2})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SavanaFrameRendered1080p(benchmark::State& state) {
  Screen::SetSize(1920, 1080);
  SpriteCache::Clear();
  if (!RenderDevice::InitHeadless()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  if (LoadSavana()) {
    const int extra = static_cast<int>(DropExtraAnimals().size());
    DrawnFrames(kWarmUpFrames);
    TimeDrawnFrames(state);
    state.counters["extra_bodies"] = extra;
    state.counters["width"] = RenderDevice::width();
    state.counters["height"] = RenderDevice::height();
  } else {
    state.SkipWithError("the Savana scene did not load");
  }
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}
BENCHMARK(BM_SavanaFrameRendered1080p)->Unit(benchmark::kMillisecond);

// The same frame drawn by OpenGL into a hidden 1920x1080 window, each frame waited for (a pixel
// read back) and shown, so the driver's work is timed with the frame that made it: the level as
// it ships (its own eight animals), and with the 30 more.
void BM_SavanaFrameRenderedOpenGL1080p(benchmark::State& state) {
  static SDL_Window* window = []() -> SDL_Window* {
    if (!getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    return SDL_CreateWindow("savana bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  }();
  Screen::SetSize(1920, 1080);
  SpriteCache::Clear();
  if (!window || !RenderDevice::InitForWindow(window)) {
    state.SkipWithError("no OpenGL renderer (it needs a display)");
    return;
  }
  if (LoadSavana()) {
    const int extra = static_cast<int>(DropExtraAnimals(static_cast<int>(state.range(0))).size());
    DrawnFrames(kWarmUpFrames);
    TimeDrawnFrames(state);
    state.counters["extra_bodies"] = extra;
    state.SetLabel(RenderDevice::backendName());
  } else {
    state.SkipWithError("the Savana scene did not load");
  }
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}
BENCHMARK(BM_SavanaFrameRenderedOpenGL1080p)->Arg(0)->Arg(kExtraBodies)->Unit(benchmark::kMillisecond);

// The level as it ships, settled, drawn at 1920x1080 by the software renderer: its fill and the
// time of a drawn frame; and a headless frame as the runner plays it, whose pixels nobody reads.
void BM_SavanaLevelFill1080p(benchmark::State& state) {
  Screen::SetSize(1920, 1080);
  SpriteCache::Clear();
  if (!RenderDevice::InitHeadless()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  if (LoadSavana()) {
    DrawnFrames(kWarmUpFrames);
    TimeDrawnFrames(state);
  } else {
    state.SkipWithError("the Savana scene did not load");
  }
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}
BENCHMARK(BM_SavanaLevelFill1080p)->Unit(benchmark::kMillisecond);

void BM_SavanaHeadlessFrameUnread(benchmark::State& state) {
  Screen::SetSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  SpriteCache::Clear();
  if (!RenderDevice::InitHeadless()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  if (LoadSavana(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
    Frames(kWarmUpFrames);
    TimeFrames(state);
  } else {
    state.SkipWithError("the Savana scene did not load");
  }
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}
BENCHMARK(BM_SavanaHeadlessFrameUnread)->Args({1280, 720})->Args({640, 360})->Unit(benchmark::kMillisecond);

// The level's eight animals carried onto the boat two by two, a storey at a time, then left to
// settle for 5 s (the finale starts meanwhile); the sea keeps waving under them.
void BM_SavanaFrameHerdStacked(benchmark::State& state) {
  if (!LoadSavana()) {
    state.SkipWithError("the Savana scene did not load");
    return;
  }
  Frames(30);
  const Vec2 boat = BoatPosition();
  int placed = 0;
  for (int i = 0; i < kAnimalCount; ++i) {
    Object* o = World::Get().Find(std::string("Animals/") + kAnimals[i]);
    if (!o) continue;
    const float side = (i % 2) ? 1.3f : -1.3f;
    Carry(*o, {boat.x + side, boat.y + 1.6f + static_cast<float>(i / 2) * 2.4f});
    ++placed;
  }
  Frames(kSettleFrames);
  Frames(kWarmUpFrames);
  TimeCycles(state, {});
  state.counters["animals_placed"] = placed;
  if (auto* counter = World::Get().FindObjectOfType<zoravel::StackCounter>()) {
    state.counters["stacked"] = counter->CountStacked();
    state.counters["finale"] = counter->finished() ? 1 : 0;
  }
  World::Get().Reset();
}
BENCHMARK(BM_SavanaFrameHerdStacked)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
