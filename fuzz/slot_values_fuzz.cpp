// The values the game keeps in the store, as a damaged or hostile store would hold them: the input
// is lines, stored in turn as the ten gallery slots' picture and saved-scene paths and the developer
// flags (a line "i<number>" as an integer, "f<number>" as a float, anything else as a string).
// The game then reads them all, and the "Gallery" scene, which lays the pictures out, runs for a
// few frames. The data folder holds one real picture and saved scene, "saved.jpg" and "saved.json",
// for paths to find. Any values must give empty slots or real pictures, never a crash nor a file
// read outside the data folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/image/codecs.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/storage/key_value_store.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/store_readers.h"

namespace {
constexpr double kLoadBound = 20, kFrameBound = 2;  // seconds, in a sanitizer build

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (const auto& key : zoravel::StorageKeys::keys()) {
    keys.push_back(key);
    keys.push_back(key + "GameState");
  }
  for (const auto& [key, value] : zoravel::TweakList::Defaults()) keys.push_back(key);
  return keys;
}

const char* kSavedState =
    R"({"_keys":["Lion","META"],"_values":[{"position":{"x":1,"y":2,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":1},)"
    R"("weatherStatus":0,"isFinale":false,"level":"Default","blob":""},{"position":{"x":0,"y":0,"z":0},)"
    R"("rotation":{"x":0,"y":0,"z":0,"w":0},"weatherStatus":0,"isFinale":true,"level":"Savana","blob":""}]})";

std::vector<uint8_t> Picture() {
  engine::Bitmap picture(64, 36);
  for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(i * 7);
  return engine::EncodeJpeg(picture, 80).value_or(std::vector<uint8_t>{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzzing::PlayingSetUp();
  static const std::vector<std::string> keys = Keys();
  static const std::vector<uint8_t> picture = Picture();
  if (!ready || picture.empty()) return 0;
  // Made again for each input: the gallery may have let go of what an earlier one pointed at.
  const auto folder = engine::DataFolder::Root();
  if (!engine::WriteFileAtomically(folder / "saved.jpg", picture) ||
      !engine::DataFolder::WriteFile(folder / "saved.json", kSavedState))
    return 0;
  auto& world = engine::World::Get();
  world.Reset();
  auto& store = engine::KeyValueStore::Instance();
  store.DeleteAll();
  const std::string text(fuzzing::Text(data, size));
  size_t key = 0;
  for (size_t at = 0; at <= text.size() && key < keys.size(); ++key) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() > 1 && line[0] == 'i') store.SetInt(keys[key], static_cast<int>(std::strtol(line.c_str() + 1, nullptr, 10)));
    else if (line.size() > 1 && line[0] == 'f') store.SetFloat(keys[key], std::strtof(line.c_str() + 1, nullptr));
    else if (!line.empty()) store.SetString(keys[key], line);
  }
  fuzzing::AskTheStoreEverything();

  auto& dog = fuzzing::Watchdog::Get();
  dog.Begin("loading Gallery", 0, kLoadBound);
  world.LoadSceneNow("Gallery");
  for (int i = 1; i <= 20; ++i) {
    dog.Begin("frame", i, kFrameBound);
    world.Frame(1.0f / 60.0f);
  }
  dog.End();
  world.Reset();
  return 0;
}
