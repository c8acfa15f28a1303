// The engine core's hot paths: messages, delayed calls, scene loading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace {

// Counts the calls that reach it, giving both the message and the delayed-call benchmark a handler
// that costs next to nothing.
class Receiver : public engine::Component {
 public:
  int hits = 0;
  void OnStartDrag() { ++hits; }
  void Tick() { ++hits; }
};
// SendMessage, Invoke and the scene JSON refer to the component and its methods by these strings,
// so a renamed one has to be changed there as well.
ZV_COMPONENT(Receiver) {
  t.method("OnStartDrag", &Receiver::OnStartDrag);
  t.method("Tick", &Receiver::Tick);
}

// Registers a method but no OnStartDrag, so a message sent to its object has to pass it by.
class Bystander : public engine::Component {
 public:
  void Other() {}
};
ZV_COMPONENT(Bystander) { t.method("Other", &Bystander::Other); }

void BM_MessageToTenComponents(benchmark::State& state) {
  engine::World::Get().Reset();
  engine::Object* o = engine::World::Get().CreateObject("target");
  // Odd indices get a Receiver and even ones a Bystander, so five of the ten components answer and
  // they alternate.
  for (int i = 0; i < 10; ++i) {
    if (i % 2) o->AddComponent<Receiver>();
    else o->AddComponent<Bystander>();
  }
  // The handler takes no parameter, so the Vec2 sent along goes unused by it.
  for (auto _ : state) benchmark::DoNotOptimize(o->SendMessage("OnStartDrag", engine::Vec2{1, 2}));
  engine::World::Get().Reset();
}
BENCHMARK(BM_MessageToTenComponents);

// Schedules 10,000 delayed calls and runs frames until all have run.
void BM_TenThousandDelayedCalls(benchmark::State& state) {
  engine::World::Get().Reset();
  std::vector<Receiver*> receivers;
  for (int i = 0; i < 100; ++i) receivers.push_back(engine::World::Get().CreateObject("r")->AddComponent<Receiver>());
  // Runs one frame before timing so that the new objects' first frame is not counted.
  engine::World::Get().Frame(1.0f / 60);
  for (auto _ : state) {
    // Each of the 100 receivers gets 100 calls, with delays from 0 to 0.049 s. At 1/60 s a frame,
    // the longest falls due by about the third frame, so the calls come in a few large batches.
    for (int i = 0; i < 10000; ++i) receivers[i % 100]->Invoke("Tick", 0.001f * (i % 50));
    while (engine::World::Get().pendingTimerCount() > 0) engine::World::Get().Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  engine::World::Get().Reset();
}
BENCHMARK(BM_TenThousandDelayedCalls)->Unit(benchmark::kMillisecond);

// A scene of 1,000 objects (100 groups of a parent with 9 children), each with a camera-free component.
void BM_LoadThousandObjectScene(benchmark::State& state) {
  auto root = std::filesystem::temp_directory_path() / "zoravel-bench-assets";
  std::filesystem::create_directories(root / "scenes");
  {
    // The unnamed stream closes at the end of its statement and `out` at the end of the block, so
    // both files are complete on disk before the project and the scene are read.
    std::ofstream(root / "project.json") << R"({"scenes": ["Big"], "tags": ["Untagged"]})";
    std::ofstream out(root / "scenes" / "Big.json");
    out << "{\"objects\": [";
    // Each pass writes one parent and nine children, so 100 passes give 1,000 objects. The comma
    // goes before every entry but the first, as JSON allows none at the end.
    for (int g = 0; g < 100; ++g) {
      out << (g ? "," : "") << "{\"name\": \"G" << g << "\", \"position\": [" << g << ", 0, 0], "
          << "\"components\": [{\"type\": \"Receiver\"}], \"children\": [";
      for (int c = 0; c < 9; ++c)
        out << (c ? "," : "") << "{\"name\": \"C" << c << "\", \"components\": [{\"type\": \"Bystander\"}]}";
      out << "]}";
    }
    out << "]}";
  }
  engine::Assets::SetRoot(root);
  // The reload follows SetRoot so that the scene list naming Big comes from the file just written.
  engine::Project::Get().Reload();
  engine::World::Get().Reset();
  for (auto _ : state) benchmark::DoNotOptimize(engine::World::Get().LoadSceneNow("Big"));
  engine::World::Get().Reset();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadThousandObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
