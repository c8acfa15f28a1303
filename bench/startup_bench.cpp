// The program as a player starts it, measured from outside: how long a headless run takes to boot
// and draw the main menu's first frame at 1920x1080 (the boot scene hands over after 0.1 s of game
// time, six frames), and how much memory the Savana level takes at its peak, drawn at 1920x1080
// for 4 s of play. Each run gets a fresh data folder, as on a fresh install.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct GameRun {
  bool ok = false;
  double seconds = 0;
  long peakKb = 0;
};

GameRun RunGame(std::vector<std::string> args) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zoravel-startup-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path dir = pattern;
  args.insert(args.end(), {"--data-dir", (dir / "data").string(), "--out", (dir / "out").string()});
  // The argument list points into `args`, which stays untouched until the child has started: a
  // pointer into a string that has gone reads as garbage, and the game would make folders of that
  // name wherever the bench was started.
  std::vector<char*> argv{const_cast<char*>(ZORAVEL_BINARY)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GameRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The game runs inside the throwaway folder, so whatever it writes by a relative path is
    // removed with it instead of landing next to the sources.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execv(ZORAVEL_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKb = usage.ru_maxrss;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return run;
}

void Report(benchmark::State& state, const std::vector<std::string>& args) {
  long peak = 0;
  for (auto _ : state) {
    GameRun run = RunGame(args);
    if (!run.ok) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKb);
  }
  state.counters["peak_rss_mb"] = static_cast<double>(peak) / 1024.0;
}

void BM_StartToFirstMenuFrame(benchmark::State& state) {
  Report(state, {"--headless", "--size", "1920x1080", "--frames", "7"});
}
BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PeakMemoryInALevel(benchmark::State& state) {
  Report(state, {"--headless", "--size", "1920x1080", "--scene", "Savana", "--frames", "240"});
}
BENCHMARK(BM_PeakMemoryInALevel)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
