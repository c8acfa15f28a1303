// Which picture file and which saved-scene file belong to each gallery slot. Kept in the key-value
// store as paths relative to the data folder: "<slot key>" and "<slot key>GameState".
#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/core/object.h"
#include "game/pictures/game_state.h"

namespace zoravel {

class GameStorage : public engine::Component {
 public:
  static GameStorage& Instance();

  // Absolute path of the slot's picture, or none when the slot is empty (or its stored path
  // would lead outside the data folder).
  // These three only read the store, so they may also run on the saving worker.
  static std::optional<std::string> getAPicture(const std::string& key);
  void savePicture(const std::string& key, const std::optional<std::string>& name);
  static std::optional<std::string> gameStatePathAtKey(const std::string& key);
  void saveGameState(const std::string& key, const std::optional<std::string>& name);
  // Fills a slot with its picture and its saved scene together: both are stored, or (false,
  // logged) neither, so a slot never holds a picture without the scene it was saved with. It
  // touches only the store, so it may run on the saving worker.
  static bool savePictureWithState(const std::string& key, const std::string& picture,
                                   const std::optional<std::string>& state);
  // Writes what savePictureWithState of the same slot, picture and scene will store, without
  // storing it yet (KeyValueStore::PrepareStrings): the saving worker does it while the picture is
  // still being encoded, so that the store only commits once the picture is on the disk.
  static void preparePictureWithState(const std::string& key, const std::string& picture,
                                      const std::optional<std::string>& state);
  // Forgets what preparePictureWithState wrote, for a picture that does not go into its slot.
  static void dropPreparedPicture();
  // The questions below only read: they never change the store nor the scene a level restores from.
  static bool thereIsAPicture(const std::string& key);
  // Where the next picture goes: a free slot; for a finale picture, else the first slot holding an
  // ordinary picture, else slot 0. None when full for an ordinary picture. Slots in `taken` (being
  // filled by pictures on their way to the disk) are passed over.
  std::optional<std::string> firstFreeKey(bool isFinale, const std::set<std::string>& taken = {}) const;
  bool IsFull() const;
  // The slot's meta record, or none when its saved scene is missing or has none. Read from the
  // slot's state file without arming it as the scene to restore.
  std::optional<ObjectSituation> MetaSituation(const std::string& pictureKey) const;
  bool isFinaleFor(const std::string& key) const;
  void cleanPicture(const std::string& key);
  void Reset();

 private:
  static std::optional<std::string> ReadPath(const std::string& storeKey);
  void StorePath(const std::string& storeKey, const std::optional<std::string>& name);
  // A path as the store keeps it: relative to the data folder.
  static std::string Stored(const std::optional<std::string>& name);
};

}  // namespace zoravel
