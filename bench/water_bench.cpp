// The sea's frame: the full Water component (springs, the line, a quad per segment, a trigger per
// run of segments, and the physics step that moves the triggers) against the bare spring surface,
// for a strip of 100 and of 1,000 segments.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "game/world/water.h"
#include "game/world/water_surface.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// A content root of our own with the segment template.
struct Content {
  fs::path root;
  Content() {
    std::string pattern = (fs::temp_directory_path() / "zoravel-water-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    fs::create_directories(root / "templates");
    std::ofstream(root / "project.json") << R"({"scenes": [], "sortingLayers": ["Default"]})";
    std::ofstream(root / "templates/WaterSegment.json")
        << R"({"name": "WaterSegment", "components": [{"type": "MeshRenderer", "color": "#3aa0e0ff"}]})";
    Assets::SetRoot(root);
    Project::Get().Reload();
    SceneFile::ClearCache();
  }
  ~Content() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};
Content& TheContent() {
  static Content c;
  return c;
}

// A strip of `segments` segments (5 per world unit) with a wave running through it.
void BM_WaterComponentFrame(benchmark::State& state) {
  TheContent();
  World& w = World::Get();
  w.Reset();
  const int segments = static_cast<int>(state.range(0));
  Object* o = w.CreateObject("Sea");
  auto* water = o->AddComponent<zoravel::Water>();
  water->watermesh.name = "WaterSegment";
  water->SpawnWater(-segments / 10.0f, segments / 5.0f, -3, -20);
  for (int i = 0; i < segments; i += 7) water->Splash(water->surface.xpositions[static_cast<size_t>(i)], -0.2f, -1, false);
  w.Frame(1.0f / 60);
  for (auto _ : state) {
    w.Frame(1.0f / 60);
    if (w.frameCount() % 60 == 0) water->Splash(0, -0.2f, -1, false);
  }
  benchmark::DoNotOptimize(water->surface.ypositions.data());
  state.SetItemsProcessed(state.iterations() * segments);
  w.Reset();
}

void BM_WaterSurfaceStep(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  zoravel::WaterSurface s;
  s.Spawn(-segments / 10.0f, segments / 5.0f, -3, -20);
  std::vector<float> line;
  for (int i = 0; i < segments; i += 7) s.Push(s.xpositions[static_cast<size_t>(i)], -0.2f);
  int frame = 0;
  for (auto _ : state) {
    s.Step(nullptr, nullptr, &line);
    if (++frame % 60 == 0) s.Push(0, -0.2f);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * segments);
}

}  // namespace

BENCHMARK(BM_WaterComponentFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterSurfaceStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
