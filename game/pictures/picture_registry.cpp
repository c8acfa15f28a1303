#include "game/pictures/picture_registry.h"

#include <set>

#include "engine/core/log.h"
#include "engine/image/image_saver.h"
#include "engine/storage/data_folder.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"

namespace zoravel {

namespace {
std::set<std::string>& InFlight() {
  static std::set<std::string> names;
  return names;
}

void Register(const PictureRequest& request, bool written, const std::filesystem::path& path) {
  InFlight().erase(path.string());
  std::string stored;
  if (!written) {
    engine::Log::Error("the picture ", path.string(), " could not be written; it is not in the gallery");
  } else if (auto key = GameStorage::Instance().firstFreeKey(request.isFinale)) {
    // The saved scene is on disk first; then the slot takes the picture and the scene together.
    GameState state = request.snapshot ? *request.snapshot : GameState();
    std::string statePath = GameStateManager::SaveGameState(*key, state, request.isFinale, request.level);
    if (GameStorage::Instance().savePictureWithState(
            *key, path.string(), statePath.empty() ? std::nullopt : std::optional<std::string>(statePath))) {
      stored = *key;
      engine::Log::Info("picture ", path.filename().string(), " saved in ", *key);
    } else {
      // The slot keeps what it had; keep no files that nothing points at.
      engine::DataFolder::DeleteFile(path);
      if (!statePath.empty() && GameStorage::Instance().gameStatePathAtKey(*key) != statePath)
        engine::DataFolder::DeleteFile(statePath);
    }
  } else {
    // The gallery filled up meanwhile: keep no picture that no slot points at.
    engine::Log::Warn("the gallery is full; the picture ", path.filename().string(), " is not kept");
    engine::DataFolder::DeleteFile(path);
  }
  if (PictureRegistry::onRegistered) PictureRegistry::onRegistered(stored, path);
}
}  // namespace

std::filesystem::path PictureRegistry::Save(const engine::Bitmap& image, const std::string& baseName,
                                            PictureRequest request) {
  const auto root = engine::DataFolder::Root();
  std::filesystem::path path = root / (baseName + ".jpg");
  for (int n = 2; engine::DataFolder::Exists(path) || InFlight().count(path.string()); ++n)
    path = root / (baseName + "-" + std::to_string(n) + ".jpg");
  InFlight().insert(path.string());
  engine::ImageSaver::Save(image, path, engine::ImageFormat::Jpeg,
                           [request = std::move(request)](bool ok, const std::filesystem::path& written) {
                             Register(request, ok, written);
                           });
  return path;
}

int PictureRegistry::pending() { return static_cast<int>(InFlight().size()); }

void PictureRegistry::Flush() {
  engine::ImageSaver::WaitIdle();
  engine::ImageSaver::DeliverCompletions();
}

}  // namespace zoravel
