// The process-wide keeper of level snapshots: the one the next level restores itself from, and the
// one taken at the last shot, waiting to be written when its picture is saved.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/storage/data_folder.h"
#include "game/pictures/game_state.h"

namespace zoravel {

class GameStateManager : public engine::Component {
 public:
  // Restored from by every level loaded while set; none: levels start as designed.
  std::shared_ptr<GameState> currentGameState;
  // Taken at the last shot, completed with its meta record when written.
  std::shared_ptr<GameState> savingGameState;
  // The kind of the menu animal last tapped (an AnimalIdentifier type; 0 = unnamed).
  int selectedType = 0;

  // The one manager, on a kept object "GameStateManager" made on first use.
  static GameStateManager& Instance();

  // A snapshot of the current scene (no meta record yet).
  static GameState SavedGameState();
  void TakeGameStateSnapshot();
  // Adds the meta record to savingGameState, writes it to a new file for the slot key and returns
  // the file's full path; "" when the write failed (logged).
  std::string SaveGameStateAtKey(const std::string& key, bool isFinale);
  // The same for a given snapshot and level: a picture saved after its scene was left still gets
  // the snapshot and the level of its own shot. With FolderSync::Later its name is on the disk only
  // once its folder is synced (the picture's own write syncs the folder they share).
  static std::string SaveGameState(const std::string& key, GameState& state, bool isFinale, const std::string& level,
                                   engine::DataFolder::FolderSync folder = engine::DataFolder::FolderSync::Now);
  // The full path of a new state file for the key: <data folder>/<key>_hh-mm-ss_dd-MM-yy.json.
  static std::string GameStateFilename(const std::string& key);
  // The name part alone, for a given local time (hour on the 12-hour clock, 01 to 12).
  static std::string GameStateFileNameAt(const std::string& key, const std::tm& localTime);
  // Reads a state file into currentGameState; a missing, unreadable or broken file (or a path
  // outside the data folder) makes it none.
  void LoadGameStateAtPath(const std::string& path);
  // The same reading without arming it: none for a missing, unreadable or broken file.
  static std::shared_ptr<GameState> ReadGameStateAtPath(const std::string& path);
};

}  // namespace zoravel
