// What every fuzz target sets up once per process: a temporary data folder of its own (removed at
// exit), the silent sound output, the game's content root, and a log that stays quiet unless
// ZORAVEL_FUZZ_LOG is set (one line per rejected input would drown the fuzzer's own report).
// Also a watchdog for the targets that run frames: a frame that takes longer than its bound is a
// hang, reported and aborted on so that the fuzzer keeps the input.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"

namespace fuzzing {

class Process {
 public:
  // The process's temporary folder: the data folder, and room for files a target writes.
  static const std::filesystem::path& Folder() { return Get().folder_; }

  static Process& Get() {
    static Process process;
    return process;
  }

 private:
  Process() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoravel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder_ = pattern;
    engine::DataFolder::SetRoot(folder_ / "data");
    std::filesystem::create_directories(folder_ / "data");
    engine::KeyValueStore::ResetInstance();
    engine::Audio::UseSilentOutput();
    engine::Assets::SetRoot(ZORAVEL_ASSETS_DIR);
    if (!std::getenv("ZORAVEL_FUZZ_LOG")) engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    std::atexit([] {
      engine::KeyValueStore::ResetInstance();
      std::error_code ec;
      std::filesystem::remove_all(Get().folder_, ec);
    });
  }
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

}  // namespace fuzzing
