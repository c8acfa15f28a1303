// What every fuzz target sets up once per process: a temporary data folder of its own (removed at
// exit, or by a later run when this one crashed), the silent sound output, the game's content
// root, and a log that stays quiet unless ZORAVEL_FUZZ_LOG is set (one line per rejected input
// would drown the fuzzer's own report).
// Also a watchdog for the targets that run frames: a frame that takes longer than its bound is a
// hang, reported and aborted on so that the fuzzer keeps the input.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"

namespace fuzzing {

class Process {
 public:
  // The process's temporary folder: the data folder, and room for files a target writes.
  static const std::filesystem::path& Folder() { return Get().folder_; }

  static Process& Get() {
    static Process* process = new Process;  // never destroyed: the exit handler still needs it
    return *process;
  }

 private:
  // <temp>/zoravel-fuzz-<pid>; the folders of earlier runs that ended without cleaning up (a crash,
  // a hang, a kill) go when their process is gone.
  Process() {
    const auto temp = std::filesystem::temp_directory_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kPrefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
    }
    folder_ = temp / (kPrefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_, ec);
    if (!std::filesystem::create_directories(folder_ / "data", ec)) {
      std::fprintf(stderr, "cannot make %s: %s\n", folder_.c_str(), ec.message().c_str());
      std::abort();
    }
    engine::DataFolder::SetRoot(folder_ / "data");
    engine::KeyValueStore::ResetInstance();
    engine::Audio::UseSilentOutput();
    engine::Assets::SetRoot(ZORAVEL_ASSETS_DIR);
    if (!std::getenv("ZORAVEL_FUZZ_LOG")) engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    std::atexit([] {
      engine::KeyValueStore::ResetInstance();
      std::error_code ignored;
      std::filesystem::remove_all(Get().folder_, ignored);
    });
  }
  static constexpr const char* kPrefix = "zoravel-fuzz-";
  std::filesystem::path folder_;
};

// Aborts, with a message, when a phase begun with Begin is not ended within its bound.
class Watchdog {
 public:
  static Watchdog& Get() {
    static Watchdog* dog = new Watchdog;  // never destroyed: its thread runs to the end
    return *dog;
  }
  void Begin(const char* what, int index, double boundSeconds) {
    what_.store(what);
    index_.store(index);
    bound_.store(boundSeconds);
    start_.store(Now());
  }
  void End() { start_.store(0); }

 private:
  Watchdog() {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double start = start_.load();
        if (start > 0 && Now() - start > bound_.load()) {
          std::fprintf(stderr, "==fuzz== %s %d took longer than %.1f s: a hang\n", what_.load(), index_.load(),
                       bound_.load());
          std::abort();
        }
      }
    }).detach();
  }
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  std::atomic<const char*> what_{""};
  std::atomic<int> index_{0};
  std::atomic<double> bound_{0};
  std::atomic<double> start_{0};
};

// Writes a file anywhere below Process::Folder() (the content roots the targets make there lie
// outside the data folder that DataFolder::WriteFile keeps to).
inline bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// For the targets that play scenes: the process set up, the project read, and a small headless
// screen to draw on. False when there is no renderer.
inline bool PlayingSetUp() {
  Process::Get();
  engine::Project::Get().Reload();
  engine::Screen::SetSize(320, 180);
  return engine::RenderDevice::InitHeadless();
}

}  // namespace fuzzing
