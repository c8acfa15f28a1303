#include "game/pictures/picture_registry.h"

#include <memory>
#include <set>

#include "engine/core/log.h"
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
// The slots being filled by pictures whose saved scene and store write are on the worker.
std::set<std::string>& Filling() {
  static std::set<std::string> keys;
  return keys;
}
// The pictures being written that have no slot yet: each will take a free one when it is on disk.
int& Unplaced() {
  static int count = 0;
  return count;
}
int& Filled() {
  static int count = 0;
  return count;
}

void Registered(const std::filesystem::path& path, const std::string& stored) {
  InFlight().erase(path.string());
  if (PictureRegistry::onRegistered) PictureRegistry::onRegistered(stored, path);
}

// On the main thread, once the picture is on disk: it gets a slot now, and the slot is filled on the
// worker (the saved scene written first, then the picture and the scene stored together), so the
// game never waits for the disk.
void Register(const PictureRequest& request, bool written, const std::filesystem::path& path) {
  if (Unplaced() > 0) --Unplaced();
  if (!written) {
    engine::Log::Error("the picture ", path.string(), " could not be written; it is not in the gallery");
    return Registered(path, "");
  }
  auto key = GameStorage::Instance().firstFreeKey(request.isFinale, Filling());
  if (!key) {
    // The gallery filled up meanwhile: keep no picture that no slot points at.
    engine::Log::Warn("the gallery is full; the picture ", path.filename().string(), " is not kept");
    engine::DataFolder::DeleteFile(path);
    return Registered(path, "");
  }
  Filling().insert(*key);
  auto statePath = std::make_shared<std::string>();
  engine::ImageSaver::Run(
      [request, key = *key, path, statePath] {
        GameState state = request.snapshot ? *request.snapshot : GameState();
        *statePath = GameStateManager::SaveGameState(key, state, request.isFinale, request.level);
        return GameStorage::savePictureWithState(key, path.string(),
                                                 statePath->empty() ? std::nullopt : std::optional<std::string>(*statePath));
      },
      [key = *key, path, statePath](bool stored) {
        Filling().erase(key);
        if (stored) {
          ++Filled();
          engine::Log::Info("picture ", path.filename().string(), " saved in ", key);
          return Registered(path, key);
        }
        // The slot keeps what it had; keep no files that nothing points at.
        engine::DataFolder::DeleteFile(path);
        if (!statePath->empty() && GameStorage::Instance().gameStatePathAtKey(key) != *statePath)
          engine::DataFolder::DeleteFile(*statePath);
        Registered(path, "");
      });
}
}  // namespace

std::filesystem::path PictureRegistry::Save(std::shared_ptr<const engine::Bitmap> image, const std::string& baseName,
                                            PictureRequest request) {
  const auto root = engine::DataFolder::Root();
  std::filesystem::path path = root / (baseName + ".jpg");
  for (int n = 2; engine::DataFolder::Exists(path) || InFlight().count(path.string()); ++n)
    path = root / (baseName + "-" + std::to_string(n) + ".jpg");
  InFlight().insert(path.string());
  ++Unplaced();
  engine::ImageSaver::Save(std::move(image), path, engine::ImageFormat::Jpeg,
                           [request = std::move(request)](bool ok, const std::filesystem::path& written) {
                             Register(request, ok, written);
                           });
  return path;
}

int PictureRegistry::pending() { return static_cast<int>(InFlight().size()); }

bool PictureRegistry::HasRoomFor(bool isFinale) {
  if (isFinale) return true;
  const GameStorage& storage = GameStorage::Instance();
  int free = 0;
  for (const auto& key : StorageKeys::keys())
    if (!Filling().count(key) && !storage.thereIsAPicture(key)) ++free;
  return free > Unplaced();
}

int PictureRegistry::slotsFilled() { return Filled(); }

void PictureRegistry::Flush() { engine::ImageSaver::Finish(); }

}  // namespace zoravel
