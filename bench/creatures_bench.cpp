// The shore's creatures at work in each level as shipped: one whole frame of the world (logic and
// physics, no drawing), with a finger tapping one creature after the other (down for half a
// second, then up) so that flowers close and reopen, crabs freeze and run home, mussels open and
// close with their bubbles and the nautilus answers, against the same level with its creatures
// taken out, in the same run.
//
//   LevelFrame/<level>/<creatures>  level 0 Savana, 1 Dinosaurs, 2 Australia, 3 Pole; creatures 1
//       with them at work, 0 without them. Counter: creatures, how many the level has.
//
// Content comes from the game's assets; saved data goes to a temporary folder and sound to the
// silent output.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game_content.h"

#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/animals/mussels.h"
#include "game/animals/tap_handler.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
const char* const kLevels[] = {"Savana", "Dinosaurs", "Australia", "Pole"};

// Every creature of the level: what answers taps, and the mussels that open by themselves.
std::vector<Object*> Creatures() {
  std::vector<Object*> out;
  for (auto* t : World::Get().FindObjectsOfType<zoravel::TapHandler>()) out.push_back(&t->object());
  for (auto* m : World::Get().FindObjectsOfType<zoravel::MusselState>()) out.push_back(&m->object());
  for (auto* m : World::Get().FindObjectsOfType<zoravel::MusselAnimated>()) out.push_back(&m->object());
  return out;
}

Vec2 OnScreen(Object* o) {
  auto* c = o->GetComponentInChildren<Collider2D>(true);
  const Vec3 at = c ? Vec3{c->bounds().center.x, c->bounds().center.y, 0} : o->transform().position();
  const Vec3 s = Camera::main()->WorldToScreenPoint(at);
  return {s.x, s.y};
}

void BM_LevelFrame(benchmark::State& state) {
  static bench_support::GameContent content("creatures-bench");
  const char* level = kLevels[state.range(0)];
  const bool withCreatures = state.range(1) != 0;
  World& w = World::Get();
  w.Reset();
  Input::Reset();
  SceneFile::ClearCache();
  Screen::SetSize(1920, 1080);
  if (!w.LoadSceneNow(level)) {
    state.SkipWithError("the level does not load");
    return;
  }
  for (int i = 0; i < 60; ++i) w.Frame(kDt);
  std::vector<Object*> creatures = Creatures();
  const size_t count = creatures.size();
  if (!withCreatures) {
    for (Object* o : creatures) w.Destroy(o);
    creatures.clear();
    w.Frame(kDt);
  }
  int frame = 0;
  size_t next = 0;
  Vec2 finger{};
  for (auto _ : state) {
    // Every second a finger lands on the next creature and is lifted half a second later.
    if (!creatures.empty() && frame % 60 == 0) {
      finger = OnScreen(creatures[next++ % creatures.size()]);
      Input::FingerDown(0, finger);
    } else if (!creatures.empty() && frame % 60 == 30) {
      Input::FingerUp(0, finger);
    }
    w.Frame(kDt);
    ++frame;
  }
  state.counters["creatures"] = static_cast<double>(count);
  w.Reset();
}
BENCHMARK(BM_LevelFrame)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
