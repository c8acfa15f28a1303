// The key-value store's file (preferences.sqlite in the data folder), damaged on disk: the store
// opens the bytes as its file, the game reads every value it uses, and one value is written. Any
// bytes must give a store (the values the file holds, or a fresh store with the damaged file moved
// aside, or one in memory only) without a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/world.h"
#include "engine/storage/key_value_store.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/store_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzzing::Process::Get(), true);
  (void)ready;
  const auto folder = engine::DataFolder::Root();
  auto& world = engine::World::Get();
  world.Reset();
  engine::KeyValueStore::ResetInstance();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
  if (!fuzzing::WriteFile(folder / "preferences.sqlite", fuzzing::Text(data, size))) return 0;
  auto& store = engine::KeyValueStore::Instance();
  (void)store.IsOpen();
  (void)store.StartedFresh();
  fuzzing::AskTheStoreEverything();
  (void)store.GetInt("LaunchCount");
  (void)store.GetFloat("volume");
  store.SetInt("LaunchCount", store.GetInt("LaunchCount") + 1);
  world.Reset();
  engine::KeyValueStore::ResetInstance();
  return 0;
}
