// Hostile saved scenes, as a damaged or planted file in the data folder would hold them: how long
// the game takes to read and refuse each one (a child waits for Play meanwhile; the budget is
// 100 ms each). A sane snapshot of the level beside them for scale.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "game/pictures/game_state_manager.h"

namespace {

std::string Entry(const std::string& x) {
  return R"({"position":{"x":)" + x + R"(,"y":0,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":1}})";
}

std::string File(int entries, const std::string& x) {
  std::string keys, values;
  for (int i = 0; i < entries; ++i) {
    keys += (i ? ",\"a" : "\"a") + std::to_string(i) + "\"";
    values += (i ? "," : "") + Entry(x);
  }
  return "{\"_keys\":[" + keys + "],\"_values\":[" + values + "]}";
}

void Read(benchmark::State& state, const std::string& text) {
  const auto folder = std::filesystem::temp_directory_path() / "zoravel-bench-saved-scenes";
  std::filesystem::remove_all(folder);
  engine::DataFolder::SetRoot(folder);
  engine::DataFolder::WriteFile("scene.json", text);
  const std::string path = (engine::DataFolder::Root() / "scene.json").string();
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  for (auto _ : state) benchmark::DoNotOptimize(zoravel::GameStateManager::ReadGameStateAtPath(path));
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  std::filesystem::remove_all(folder);
}

void BM_ALevelsSnapshot(benchmark::State& state) { Read(state, File(30, "1.5")); }
void BM_AFarCamera(benchmark::State& state) { Read(state, File(30, "1e30")); }
void BM_FloatLimitValues(benchmark::State& state) { Read(state, File(30, "3.4e38")); }
void BM_TwoHundredThousandEntries(benchmark::State& state) { Read(state, File(200000, "1")); }
void BM_AMillionBrackets(benchmark::State& state) {
  Read(state, "{\"_keys\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}");
}

BENCHMARK(BM_ALevelsSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AFarCamera)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatLimitValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredThousandEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AMillionBrackets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
