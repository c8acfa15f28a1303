#include "game/pictures/picture_registry.h"

#include <memory>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/image/image_saver.h"
#include "engine/storage/data_folder.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

namespace {
// The pictures requested and not yet registered, by path.
std::set<std::string>& InFlight() {
  static std::set<std::string> names;
  return names;
}
// The slots promised to pictures on their way to the disk.
std::set<std::string>& Filling() {
  static std::set<std::string> keys;
  return keys;
}
int& Filled() {
  static int count = 0;
  return count;
}

// A reset of the world drops the saves' completions, which are what free the promised slots: the
// promises go with them, or a slot would look busy for the rest of the process.
class ForgetPromises : public engine::System {
 public:
  void Reset() override {
    InFlight().clear();
    Filling().clear();
  }
};
ForgetPromises g_forget;
const bool registered = (engine::World::Get().AddSystem(&g_forget, 36), true);

enum class Outcome { Stored, NotWritten, SlotTaken, StoreRefused };

// What the saving worker learns along one picture's way, read back on the main thread.
struct Way {
  std::string statePath;  // "" when the saved scene could not be written
  Outcome outcome = Outcome::NotWritten;
};

void Registered(const std::filesystem::path& path, const std::string& stored) {
  InFlight().erase(path.string());
  if (PictureRegistry::onRegistered) PictureRegistry::onRegistered(stored, path);
}

// On the worker, after the saved scene and the picture: the slot takes both, or nothing is kept.
Outcome FillSlot(const std::string& key, const std::filesystem::path& picture, const std::string& statePath,
                 bool isFinale) {
  auto dropState = [&] {
    GameStorage::dropPreparedPicture();
    if (!statePath.empty() && GameStorage::gameStatePathAtKey(key) != statePath)
      engine::DataFolder::DeleteFile(statePath);
  };
  if (!engine::DataFolder::Exists(picture)) {
    dropState();
    return Outcome::NotWritten;
  }
  engine::DataFolder::Stamp(picture);
  // The saved scene's name is on the disk with the picture's, unless it lies in another folder.
  std::string state = statePath;
  const auto stateFolder = std::filesystem::path(statePath).parent_path();
  if (!state.empty() && stateFolder != picture.parent_path() && !engine::DataFolder::SyncFolder(stateFolder)) {
    dropState();
    state.clear();  // the picture is kept without it
  }
  // The slot was promised to this picture; only something outside the game can have filled it.
  if (!isFinale && GameStorage::thereIsAPicture(key)) {
    engine::DataFolder::DeleteFile(picture);
    dropState();
    return Outcome::SlotTaken;
  }
  if (!GameStorage::savePictureWithState(key, picture.string(),
                                         state.empty() ? std::nullopt : std::optional<std::string>(state))) {
    engine::DataFolder::DeleteFile(picture);
    dropState();
    return Outcome::StoreRefused;
  }
  return Outcome::Stored;
}
}  // namespace

std::filesystem::path PictureRegistry::Save(std::shared_ptr<const engine::Bitmap> image, const std::string& baseName,
                                            PictureRequest request) {
  auto key = GameStorage::Instance().firstFreeKey(request.isFinale, Filling());
  if (!key) {
    engine::Log::Warn("no gallery slot is left for the picture ", baseName, "; it is not saved");
    return {};
  }
  const auto root = engine::DataFolder::Root();
  std::filesystem::path path = root / (baseName + ".jpg");
  for (int n = 2; engine::DataFolder::Exists(path) || InFlight().count(path.string()); ++n)
    path = root / (baseName + "-" + std::to_string(n) + ".jpg");
  InFlight().insert(path.string());
  Filling().insert(*key);

  // The worker puts the three in place in this order, before any later picture's: the saved scene
  // (written while the picture is encoded; its name goes to the disk with the picture's .part in
  // one folder sync during the encode), then the picture, then the slot. A picture on disk
  // therefore always has its saved scene beside it, and the start-up step finds the two again if
  // the game is stopped before the slot is filled. The picture's bytes are synced before the slot
  // names it; its rename is not waited for: a device stopped before that reaches the disk comes
  // back with the whole picture under its .part name, which the start-up step puts in place.
  // Where the worker has a thread, the slot's store entries are written beside the encode too, in
  // a transaction the slot's step only commits once the picture is on the disk.
  auto state = std::make_shared<GameState>(request.snapshot ? *request.snapshot : GameState());
  auto way = std::make_shared<Way>();
  const bool isFinale = request.isFinale;
  const bool prepareSlot = !engine::ImageSaver::usesSlices();
  engine::ImageSaver::SaveAlongside(
      std::move(image), path, engine::ImageFormat::Jpeg,
      [key = *key, path, state, way, isFinale, prepareSlot, level = request.level] {
        way->statePath =
            GameStateManager::SaveGameState(key, *state, isFinale, level, engine::DataFolder::FolderSync::Later);
        // the order of the files is how they are paired again
        if (!way->statePath.empty()) engine::DataFolder::Stamp(way->statePath);
        if (prepareSlot)
          GameStorage::preparePictureWithState(
              key, path.string(), way->statePath.empty() ? std::nullopt : std::optional<std::string>(way->statePath));
      },
      nullptr);
  engine::ImageSaver::Run(
      [key = *key, path, way, isFinale] {
        way->outcome = FillSlot(key, path, way->statePath, isFinale);
        return way->outcome == Outcome::Stored;
      },
      [key = *key, path, way](bool) {
        Filling().erase(key);
        switch (way->outcome) {
          case Outcome::Stored:
            ++Filled();
            engine::Log::Info("picture ", path.filename().string(), " saved in ", key);
            return Registered(path, key);
          case Outcome::NotWritten:
            engine::Log::Error("the picture ", path.string(), " could not be written; it is not in the gallery");
            break;
          case Outcome::SlotTaken:
            engine::Log::Warn("the gallery is full; the picture ", path.filename().string(), " is not kept");
            break;
          case Outcome::StoreRefused:
            break;  // the store said why
        }
        Registered(path, "");
      });
  return path;
}

int PictureRegistry::pending() { return static_cast<int>(InFlight().size()); }

bool PictureRegistry::HasRoomFor(bool isFinale) {
  if (isFinale) return true;
  for (const auto& key : StorageKeys::keys())
    if (!Filling().count(key) && !GameStorage::thereIsAPicture(key)) return true;
  return false;
}

int PictureRegistry::slotsFilled() { return Filled(); }

void PictureRegistry::Flush() { engine::ImageSaver::Finish(); }

}  // namespace zoravel
