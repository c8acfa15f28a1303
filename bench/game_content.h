// What a bench of the game's own levels runs on: the game's content, a data folder of its own
// (removed at the end), no sound device, and only the log lines from `quietest` up.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"

namespace bench_support {

struct GameContent {
  std::filesystem::path data;
  explicit GameContent(const std::string& name, engine::LogLevel quietest = engine::LogLevel::Warning) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("zoravel-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) data = pattern;
    engine::DataFolder::SetRoot(data);
    engine::KeyValueStore::ResetInstance();
    engine::Audio::UseSilentOutput();
    engine::Log::SetMinimumLevel(quietest);
    engine::Assets::SetRoot(ZORAVEL_ASSETS_DIR);
    engine::Project::Get().Reload();
  }
  ~GameContent() {
    engine::KeyValueStore::ResetInstance();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }
  GameContent(const GameContent&) = delete;
  GameContent& operator=(const GameContent&) = delete;
};

}  // namespace bench_support
