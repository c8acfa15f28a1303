/*
 * Maps gallery slots to files through two key-value entries per slot, one for the picture and one
 * for its saved scene. Writers pass names through Stored, which strips the data folder, and
 * readers go through ReadPath, which puts it back and refuses paths that leave it. Choosing a slot
 * builds on both entries: emptiness comes from the picture entry, finale status from the META
 * record in the scene file.
 */
#include "game/pictures/game_storage.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

ZV_COMPONENT(GameStorage) {}

namespace {
engine::Handle<GameStorage> g_instance;
engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }
const std::string kStateSuffix = "GameState";
}  // namespace

GameStorage& GameStorage::Instance() {
  if (GameStorage* s = g_instance.get(); s && !s->object().destroyed()) return *s;
  auto& world = engine::World::Get();
  engine::Object* o = world.CreateObject("GameStorage");
  world.DontDestroyOnLoad(o);
  auto* s = o->AddComponent<GameStorage>();
  g_instance = s;
  return *s;
}

// Missing and cleared entries both read as an empty string and mean none. The file itself is not
// looked for, so a path can come back for a file that is gone.
std::optional<std::string> GameStorage::ReadPath(const std::string& storeKey) {
  std::string value = Store().GetString(storeKey, "");
  if (value.empty()) return std::nullopt;
  std::string full = engine::DataFolder::Root().string() + "/" + value;
  if (!engine::DataFolder::IsInside(full)) {
    engine::Log::Warn("gallery slot ", storeKey, " names a path outside the data folder; treated as empty");
    return std::nullopt;
  }
  return full;
}

std::string GameStorage::Stored(const std::optional<std::string>& name) {
  std::string value = name.value_or("");
  if (!value.empty()) {
    const std::string prefix = engine::DataFolder::Root().string() + "/";
    // The search resumes at the same position after an erase, because the remaining text has moved
    // there. With the data folder /d, /d/a.png is stored as a.png, and a bare a.png stays as it
    // is.
    for (size_t at = value.find(prefix); at != std::string::npos; at = value.find(prefix, at))
      value.erase(at, prefix.size());
  }
  return value;
}

void GameStorage::StorePath(const std::string& storeKey, const std::optional<std::string>& name) {
  if (!Store().SetString(storeKey, Stored(name))) engine::Log::Error("could not store gallery slot ", storeKey);
  Store().Save();
}

bool GameStorage::savePictureWithState(const std::string& key, const std::string& picture,
                                       const std::optional<std::string>& state) {
  // One call carries both entries, as two separate ones could leave a picture without its scene.
  // An absent state is stored as an empty string, which also replaces the slot's former scene
  // path.
  if (Store().SetStrings({{key, Stored(picture)}, {key + kStateSuffix, Stored(state)}})) return true;
  engine::Log::Error("could not store gallery slot ", key);
  return false;
}

void GameStorage::preparePictureWithState(const std::string& key, const std::string& picture,
                                          const std::optional<std::string>& state) {
  // These pairs have to be built exactly as in savePictureWithState, or the prepared write would
  // not match the one stored later.
  Store().PrepareStrings({{key, Stored(picture)}, {key + kStateSuffix, Stored(state)}});
}

void GameStorage::dropPreparedPicture() { Store().DropPrepared(); }

std::optional<std::string> GameStorage::getAPicture(const std::string& key) { return ReadPath(key); }
void GameStorage::savePicture(const std::string& key, const std::optional<std::string>& name) { StorePath(key, name); }
std::optional<std::string> GameStorage::gameStatePathAtKey(const std::string& key) { return ReadPath(key + kStateSuffix); }
void GameStorage::saveGameState(const std::string& key, const std::optional<std::string>& name) {
  StorePath(key + kStateSuffix, name);
}

bool GameStorage::thereIsAPicture(const std::string& key) {
  if (!Store().HasKey(key)) return false;
  auto p = getAPicture(key);
  return p && !p->empty();
}

std::optional<std::string> GameStorage::firstFreeKey(bool isFinale, const std::set<std::string>& taken) const {
  // Goes through the slots in up to three passes, from best choice to last resort. With A holding
  // an ordinary picture and B a finale, a new finale goes to A; if A is in taken, it goes to B.
  const auto keys = StorageKeys::keys();
  for (const auto& k : keys)
    if (!taken.count(k) && !thereIsAPicture(k)) return k;
  if (!isFinale) return std::nullopt;
  // Each isFinaleFor call may read and parse a state file; a slot whose file is missing or
  // unreadable counts as ordinary.
  for (const auto& k : keys)
    if (!taken.count(k) && !isFinaleFor(k)) return k;
  for (const auto& k : keys)
    if (!taken.count(k)) return k;
  return std::nullopt;
}

// Asks on behalf of an ordinary picture, since a finale request would fall back to filled slots.
bool GameStorage::IsFull() const { return !firstFreeKey(false).has_value(); }

std::optional<ObjectSituation> GameStorage::MetaSituation(const std::string& pictureKey) const {
  auto state = GameStateManager::ReadGameStateAtPath(gameStatePathAtKey(pictureKey).value_or(""));
  if (!state) return std::nullopt;
  const ObjectSituation* meta = state->positions.Find(GameState::kMetaKey);
  if (!meta) return std::nullopt;
  // Returned as a copy, because meta points into state, which is released when this function ends.
  return *meta;
}

bool GameStorage::isFinaleFor(const std::string& key) const {
  auto meta = MetaSituation(key);
  return meta && meta->isFinale;
}

void GameStorage::cleanPicture(const std::string& key) { StorePath(key, std::nullopt); }

void GameStorage::Reset() {
  for (const auto& k : StorageKeys::keys()) {
    Store().SetString(k, "");
    Store().SetString(k + kStateSuffix, "");
  }
  Store().Save();
}

}  // namespace zoravel
