// Preferences store: a read served from memory, and a write that is on disk when it returns.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"

namespace fs = std::filesystem;

namespace {

// A throwaway data root with one store in it, removed when the program ends.
struct Scratch {
  fs::path folder;
  std::unique_ptr<engine::KeyValueStore> store;

  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "zoravel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder = pattern;
    engine::DataFolder::SetRoot(folder.empty() ? fs::path("zoravel-bench-data") : folder);
    store = std::make_unique<engine::KeyValueStore>(engine::DataFolder::Root() / "preferences.sqlite");
  }
  ~Scratch() {
    store.reset();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

engine::KeyValueStore& Store() {
  static Scratch scratch;
  return *scratch.store;
}

void BM_GetIntCached(benchmark::State& state) {
  engine::KeyValueStore& store = Store();
  store.SetInt("unlocked level", 7);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("unlocked level"));
}
BENCHMARK(BM_GetIntCached);

void BM_SetIntDurable(benchmark::State& state) {
  engine::KeyValueStore& store = Store();
  int value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("stars", ++value));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
