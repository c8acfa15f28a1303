// A saved scene, as a picture in the gallery reopens it: the file is read from the data folder,
// armed as the scene to restore, and the "Savana" level is loaded headless and played for 30
// frames. Any bytes must leave a level that runs: no crash, no sanitizer report, and no frame that
// takes longer than a generous bound (a hang).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "engine/storage/data_folder.h"
#include "fuzz/fuzz_support.h"
#include "game/pictures/game_state_manager.h"

namespace {
constexpr int kFrames = 30;
constexpr double kLoadBound = 20, kFrameBound = 2;  // seconds, in a sanitizer build

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzzing::PlayingSetUp();
  if (!ready) return 0;
  auto& world = engine::World::Get();
  world.Reset();
  const auto file = engine::DataFolder::Root() / "picture0Key_fuzz.json";
  if (!engine::DataFolder::WriteFile(file, fuzzing::Text(data, size))) return 0;
  zoravel::GameStateManager::Instance().LoadGameStateAtPath(file.string());

  auto& dog = fuzzing::Watchdog::Get();
  dog.Begin("loading Savana", 0, kLoadBound);
  world.LoadSceneNow("Savana");
  for (int i = 1; i <= kFrames; ++i) {
    dog.Begin("frame", i, kFrameBound);
    world.Frame(1.0f / 60.0f);
  }
  dog.End();
  world.Reset();
  return 0;
}
