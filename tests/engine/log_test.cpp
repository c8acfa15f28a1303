// The log from several threads at once (the picture saver's worker logs while the main thread does):
// every line arrives once and whole, the counts add up, and a capture can be read meanwhile. Needs
// only the log itself, so it is also built with ThreadSanitizer (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

constexpr int kThreads = 6;
constexpr int kLines = 400;

// A line long enough that two writers interleaving inside it would show.
std::string LineFor(int thread, int i) {
  std::string line = "writer " + std::to_string(thread) + " line " + std::to_string(i) + " ";
  line += std::string(60, static_cast<char>('a' + thread));
  return line;
}

LogLevel LevelFor(int i) { return i % 3 == 0 ? LogLevel::Error : i % 3 == 1 ? LogLevel::Warning : LogLevel::Info; }

void WriteFromThreads(const std::function<void(int thread)>& alsoOnTheMainThread = {}) {
  std::atomic<bool> go{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) engine::Log::Write(LevelFor(i), LineFor(t, i));
    });
  go = true;
  if (alsoOnTheMainThread) alsoOnTheMainThread(kThreads);
  for (auto& w : writers) w.join();
}

TEST(Log, LinesFromSeveralThreadsArriveOnceAndWhole) {
  engine::Log::ResetCounts();
  LogCapture log;
  WriteFromThreads([&log](int) {
    // Reading the capture while the writers are busy is allowed.
    for (int i = 0; i < 50; ++i) (void)log.Contains("writer 0 line 399");
  });

  std::map<std::string, int> seen;
  std::istringstream lines(log.Text());
  for (std::string line; std::getline(lines, line);) ++seen[line];
  int torn = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kLines; ++i) {
      const char* tag = LevelFor(i) == LogLevel::Error ? "error: " : LevelFor(i) == LogLevel::Warning ? "warning: " : "info: ";
      const std::string want = tag + LineFor(t, i);
      auto it = seen.find(want);
      if (it == seen.end() || it->second != 1) ++torn;
      if (it != seen.end()) seen.erase(it);
    }
  EXPECT_EQ(torn, 0) << "lines lost, doubled or torn";
  EXPECT_TRUE(seen.empty()) << seen.size() << " lines that nobody wrote, e.g. \"" << (seen.empty() ? "" : seen.begin()->first) << "\"";

  const int errors = kThreads * ((kLines + 2) / 3), warnings = kThreads * ((kLines + 1) / 3);
  EXPECT_EQ(log.Count(LogLevel::Error), errors);
  EXPECT_EQ(log.Count(LogLevel::Warning), warnings);
  EXPECT_EQ(engine::Log::ErrorCount(), errors);
  EXPECT_EQ(engine::Log::WarningCount(), warnings);
  engine::Log::ResetCounts();
}

TEST(Log, ACaptureEndingWhileOthersWriteLeavesTheLogWorking) {
  // Captures come and go on the main thread while the writers log; each line goes to whichever
  // sink is installed at that moment, never to one that is gone.
  LogCapture outer;
  WriteFromThreads([](int) {
    for (int i = 0; i < 200; ++i) {
      LogCapture inner;
      engine::Log::Info("main ", i);
      EXPECT_TRUE(inner.Contains("main " + std::to_string(i)));
    }
  });
  // Once the inner captures are gone the outer one is the sink again (whether any writer's line
  // reached it meanwhile depends on the threads' timing, so that is not asked).
  engine::Log::Info("outer again");
  EXPECT_TRUE(outer.Contains("info: outer again")) << "the capture that was installed first gets lines again";
  LogCapture after;
  engine::Log::Warn("still here");
  EXPECT_EQ(after.Text(), "warning: still here\n");
  engine::Log::ResetCounts();
}

}  // namespace
