// One frame of each level (logic and physics: every component, the sea, the stack flood and count,
// Box2D) with its whole herd of eight stacked on the boat, the Savana level beside the three island
// levels in the same run. Each herd is stacked as a child stacks it: the level's herd scenario
// (assets/scenarios/herd.json, herd_<level>.json) is played with its fingers up to the moment the
// last animal has been set down on the pile, without its screenshots. The stack counter's wait is
// made endless, so the finale never takes the animals: the herd stands live on the boat, the counter
// counting it every frame, while the frames are timed.
//
//   IslandHerdStacked/<level>  0 Savana, 1 Dinosaurs, 2 Australia, 3 Pole, five runs of 3,000
//       frames each (mean, median, spread). Counters: the animals stacked before and after the
//       timed frames (8 and 8 when the pile stood), the bodies and how many of them are awake at
//       the end.
//
// Content comes from the game's assets; saved data goes to a temporary folder and sound to the
// silent output. Nothing is drawn. The screen has the herd tests' shape and size (640x360).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game_content.h"

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/drag/stack_counter.h"
#include "support/shared_state.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 60;
constexpr int kHerd = 8;
constexpr int kTimedFrames = 3000;

struct Level {
  const char* scene;
  const char* scenario;  // under assets/scenarios/
  const char* stackedShot;  // the scenario's shot of the finished pile: it is played up to there
};
const Level kLevels[] = {
    {"Savana", "herd.json", "herd_04_full_stack"},
    {"Dinosaurs", "herd_dinosaurs.json", "herd_dinosaurs_04_stacked"},
    {"Australia", "herd_australia.json", "herd_australia_04_stacked"},
    {"Pole", "herd_pole.json", "herd_pole_04_stacked"},
};

void Frames(int n) {
  for (int i = 0; i < n; ++i) World::Get().Frame(kDt);
}

// The level's herd scenario up to its shot of the finished pile, with no shot taken.
std::optional<Scenario> UpToThePile(const Level& level, std::string& error) {
  std::ifstream in(std::string(ZORAVEL_ASSETS_DIR) + "/scenarios/" + level.scenario);
  nlohmann::json steps = nlohmann::json::parse(in, nullptr, false);
  if (!steps.is_array()) {
    error = std::string(level.scenario) + " is not a list of steps";
    return std::nullopt;
  }
  nlohmann::json played = nlohmann::json::array();
  for (const auto& step : steps) {
    if (step.is_object() && step.contains("shot")) {
      if (step["shot"] == level.stackedShot) break;
      continue;
    }
    played.push_back(step);
  }
  return Scenario::Parse(played, error);
}

int Stacked() {
  auto* counter = World::Get().FindObjectOfType<zoravel::StackCounter>();
  return counter ? counter->CountStacked() : 0;
}

void BM_IslandHerdStacked(benchmark::State& state) {
  static bench_support::GameContent content("herds-bench", LogLevel::Error);
  const Level& level = kLevels[state.range(0)];
  state.SetLabel(level.scene);
  // Every level starts as the program starts (and as its herd test starts): the world, the store,
  // the time, the random numbers and the game's process-wide state as they were, so one level's
  // play leaves nothing to the next one's.
  testing_support::ResetSharedState();
  Assets::SetRoot(ZORAVEL_ASSETS_DIR);
  Project::Get().Reload();
  SceneFile::ClearCache();
  Input::Reset();
  Screen::SetSize(640, 360);
  World& w = World::Get();
  std::string error;
  auto scenario = UpToThePile(level, error);
  if (!scenario) {
    state.SkipWithError(error.c_str());
    return;
  }
  ScenarioPlayer player(std::move(*scenario));
  bool endless = false;
  while (!player.done()) {
    player.BeforeFrame();
    w.Frame(kDt);
    player.AfterFrame();
    if (!endless) {
      if (auto* counter = w.FindObjectOfType<zoravel::StackCounter>()) counter->SecToWait = 1000000, endless = true;
    }
  }
  if (!endless || w.activeSceneName() != level.scene) {
    state.SkipWithError("the level did not load");
    testing_support::ResetSharedState();
    return;
  }
  Frames(kWarmUpFrames);
  const int before = Stacked();
  for (auto _ : state) w.Frame(kDt);
  state.SetItemsProcessed(state.iterations());
  state.counters["stacked_before"] = before;
  state.counters["stacked_after"] = Stacked();
  state.counters["herd"] = kHerd;
  int bodies = 0, awake = 0;
  for (Rigidbody2D* b : w.FindObjectsOfType<Rigidbody2D>()) {
    ++bodies;
    if (b->IsAwake()) ++awake;
  }
  state.counters["bodies"] = bodies;
  state.counters["awake"] = awake;
  state.counters["scenario_errors"] = player.errors();
  testing_support::ResetSharedState();
}
// 3,000 frames (50 s of play) a run: the piles stand that long in every level (stacked_after).
BENCHMARK(BM_IslandHerdStacked)
    ->ArgName("level")
    ->DenseRange(0, 3)
    ->Iterations(kTimedFrames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
