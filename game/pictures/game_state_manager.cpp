/*
 * Collects the scene's marked objects into a snapshot, writes snapshots to time-stamped files and
 * reads them back through GameState's JSON. TakeGameStateSnapshot comes first; saving at a key
 * then adds the meta record and writes the file. Reading reports failure as a null pointer, and
 * LoadGameStateAtPath arms whatever it gets. One instance, made on demand, holds the armed and the
 * pending snapshot, while the static file methods work without it.
 */
#include "game/pictures/game_state_manager.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/storage/data_folder.h"
#include "game/pictures/loadable_objects.h"

namespace zoravel {

ZV_COMPONENT(GameStateManager) {}

namespace {
engine::Handle<GameStateManager> g_instance;
}

GameStateManager& GameStateManager::Instance() {
  // The handle may still resolve to a component whose object is already destroyed, so both are
  // checked; a replacement starts with no snapshots.
  if (GameStateManager* m = g_instance.get(); m && !m->object().destroyed()) return *m;
  auto& world = engine::World::Get();
  engine::Object* o = world.CreateObject("GameStateManager");
  world.DontDestroyOnLoad(o);
  auto* m = o->AddComponent<GameStateManager>();
  g_instance = m;
  return *m;
}

GameState GameStateManager::SavedGameState() {
  GameState state;
  for (auto* marker : engine::World::Get().FindObjectsOfType<LoadablePositionalObject>())
    marker->SaveIntoGameState(state);
  for (auto* marker : engine::World::Get().FindObjectsOfType<LoadableNonPositionalObject>())
    marker->SaveIntoGameState(state);
  return state;
}

// Makes a new object each time, so a holder of the previous snapshot keeps it unchanged.
void GameStateManager::TakeGameStateSnapshot() { savingGameState = std::make_shared<GameState>(SavedGameState()); }

std::string GameStateManager::GameStateFileNameAt(const std::string& key, const std::tm& t) {
  // Hours 0 and 12 both become 12, and 13 becomes 1. Below, tm_mon counts from 0, so March (2) is
  // written 03, and tm_year counts from 1900, so 124 is written 24.
  int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "_%02d-%02d-%02d_%02d-%02d-%02d.json", hour12, t.tm_min, t.tm_sec, t.tm_mday,
                t.tm_mon + 1, t.tm_year % 100);
  return key + buf;
}

std::string GameStateManager::GameStateFilename(const std::string& key) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string name = GameStateFileNameAt(key, local);
  if (engine::Platform::isAndroid) {
    engine::DataFolder::CreateFolder("GameStates");
    return (engine::DataFolder::Root() / "GameStates" / name).string();
  }
  return (engine::DataFolder::Root() / name).string();
}

std::string GameStateManager::SaveGameStateAtKey(const std::string& key, bool isFinale) {
  // Without a snapshot an empty one is used, so the file still carries its meta record. It is kept
  // after writing, and a second save replaces META in place.
  if (!savingGameState) savingGameState = std::make_shared<GameState>();
  return SaveGameState(key, *savingGameState, isFinale, engine::World::Get().activeSceneName());
}

std::string GameStateManager::SaveGameState(const std::string& key, GameState& state, bool isFinale,
                                            const std::string& level, engine::DataFolder::FolderSync folder) {
  ObjectSituation meta;
  meta.isFinale = isFinale;
  meta.level = level;
  // Has to precede ToJson, which builds its lists from positions.
  state.positions.Set(GameState::kMetaKey, meta);
  std::string path = GameStateFilename(key);
  if (!engine::DataFolder::WriteFile(path, state.ToJson(), folder)) {
    engine::Log::Error("could not write the saved scene ", path);
    return "";
  }
  return path;
}

void GameStateManager::LoadGameStateAtPath(const std::string& path) { currentGameState = ReadGameStateAtPath(path); }

std::shared_ptr<GameState> GameStateManager::ReadGameStateAtPath(const std::string& path) {
  // An empty path is the normal case of a slot without a saved scene, so it returns quietly, as a
  // missing file does.
  if (path.empty()) return nullptr;
  // Checked before Exists and ReadFile, so that a path leading elsewhere is neither probed nor
  // opened.
  if (!engine::DataFolder::IsInside(path)) {
    engine::Log::Warn("saved scene path outside the data folder refused: ", path);
    return nullptr;
  }
  if (!engine::DataFolder::Exists(path)) return nullptr;
  auto text = engine::DataFolder::ReadFile(path, GameState::kMaxFileBytes);
  if (!text) return nullptr;
  std::string why;
  int refused = 0;
  auto state = GameState::FromJson(*text, &why, &refused);
  if (!state) {
    engine::Log::Warn("saved scene ", path, " cannot be read (", why, "); the level starts as designed");
    return nullptr;
  }
  if (refused > 0) {
    engine::Log::Warn("saved scene ", path, ": ", refused, " of its entries would put objects outside the world;",
                      " they keep the places the level gives them");
  }
  engine::Log::Info("saved scene ", path, ": ", state->positions.size(), " entries");
  return std::make_shared<GameState>(std::move(*state));
}

}  // namespace zoravel
