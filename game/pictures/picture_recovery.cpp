#include "game/pictures/picture_recovery.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/codecs.h"
#include "engine/services/usage_reporting.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/screenshot_picture_manager.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

namespace {

const bool installed = (engine::StartupHooks::Add([] { PictureRecovery::Run(); }), true);

const std::string kStateFolder = "GameStates";

bool Digits(const std::string& s, size_t at, size_t count) {
  if (at + count > s.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// "dd-dd-dd_dd-dd-dd" at `at`: the date and time in both the pictures' and the saved scenes' names.
bool TimeStampAt(const std::string& s, size_t at) {
  if (at + 17 > s.size()) return false;
  for (int group = 0; group < 6; ++group) {
    const size_t g = at + 3 * group;
    if (!Digits(s, g, 2)) return false;
    if (group < 5 && s[g + 2] != (group == 2 ? '_' : '-')) return false;
  }
  return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct File {
  std::string rel;       // relative to the data folder
  std::string abs;       // absolute, lexically normal
  bool picture = false;  // else a saved scene
  std::int64_t t = 0;    // modification time, ns
};

std::string Absolute(const std::string& rel) { return (engine::DataFolder::Root() / rel).lexically_normal().string(); }
std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// Every file a slot names, absolute.
std::set<std::string> Named() {
  std::set<std::string> named;
  for (const auto& key : StorageKeys::keys()) {
    if (auto p = GameStorage::getAPicture(key)) named.insert(Normal(*p));
    if (auto s = GameStorage::gameStatePathAtKey(key)) named.insert(Normal(*s));
  }
  return named;
}

bool PictureIsWhole(const File& f) {
  auto bytes = engine::DataFolder::ReadFile(f.abs, engine::kMaxImageFileBytes);
  if (!bytes || bytes->size() < 4) return false;
  // A JPEG ends with its end-of-image marker; one cut short may still decode, grey at the bottom.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
  if (data[bytes->size() - 2] != 0xFF || data[bytes->size() - 1] != 0xD9) return false;
  return engine::DecodeJpeg(std::span<const uint8_t>(data, bytes->size())).has_value();
}

// The meta record of a saved scene that reads, or none.
std::optional<ObjectSituation> MetaOf(const File& f) {
  auto state = GameStateManager::ReadGameStateAtPath(f.abs);
  if (!state) return std::nullopt;
  const ObjectSituation* meta = state->positions.Find(GameState::kMetaKey);
  if (!meta) return std::nullopt;
  return *meta;
}

void Remove(const File& f) { engine::DataFolder::DeleteFile(f.abs); }

// A picture with the saved scene written next to it. The saving worker writes the saved scene,
// the picture and the slot of one picture before anything of the next, so the two files of a
// picture follow each other in time with no other picture or saved scene between them. The pairs
// are the largest set of such neighbours among the files that no slot names, each no more than the
// window apart; among equally many, the closest. (Only a rebuild of pictures saved within one tick
// of a coarse file clock can take a neighbour's scene; the pictures are kept all the same.)
struct Unit {
  int picture = -1;
  int state = -1;
};

std::vector<Unit> Pair(const std::vector<File>& files, const std::vector<bool>& orphan) {
  std::vector<int> seq;  // the files no slot names, in time order
  for (size_t i = 0; i < files.size(); ++i)
    if (orphan[i]) seq.push_back(static_cast<int>(i));
  const size_t n = seq.size();
  const auto window = static_cast<std::int64_t>(PictureRecovery::kPairWindowSeconds * 1e9);
  std::vector<int> pairs(n + 1, 0);
  std::vector<std::int64_t> gaps(n + 1, 0);
  std::vector<bool> paired(n + 1, false);  // the first i end with the pair (i-2, i-1)
  for (size_t i = 2; i <= n; ++i) {
    pairs[i] = pairs[i - 1];
    gaps[i] = gaps[i - 1];
    const File& a = files[seq[i - 2]];
    const File& b = files[seq[i - 1]];
    const std::int64_t gap = b.t - a.t;
    if (a.picture == b.picture || gap > window) continue;
    const int p = pairs[i - 2] + 1;
    const std::int64_t g = gaps[i - 2] + gap;
    if (p > pairs[i] || (p == pairs[i] && g < gaps[i])) {
      pairs[i] = p;
      gaps[i] = g;
      paired[i] = true;
    }
  }
  std::vector<Unit> units;
  std::vector<bool> used(files.size(), false);
  for (size_t i = n; i >= 2;) {
    if (!paired[i]) {
      --i;
      continue;
    }
    const int a = seq[i - 2], b = seq[i - 1];
    units.push_back(files[a].picture ? Unit{a, b} : Unit{b, a});
    used[a] = used[b] = true;
    i -= 2;
  }
  // A picture alone is still the child's picture: it goes back without a saved scene.
  for (int i : seq)
    if (!used[i] && files[i].picture) units.push_back(Unit{i, -1});
  return units;
}

void Say(int count, const char* what) {
  if (count > 0) engine::Log::Info("start-up: ", count, " ", what);
}

}  // namespace

bool PictureRecovery::IsPictureName(const std::string& name) {
  const std::string head = ScreenshotPictureManager::Constants::fileName + "_";
  if (name.rfind(head, 0) != 0 || !EndsWith(name, ".jpg")) return false;
  const size_t at = head.size();
  if (!TimeStampAt(name, at)) return false;
  const size_t end = name.size() - 4;
  size_t i = at + 17;
  if (i == end) return true;
  if (name[i] != '-' || i + 1 >= end) return false;
  return Digits(name, i + 1, end - i - 1);
}

bool PictureRecovery::IsStateName(const std::string& name) {
  for (const auto& key : StorageKeys::keys()) {
    if (name.rfind(key + "_", 0) != 0) continue;
    const size_t at = key.size() + 1;
    return name.size() == at + 17 + 5 && TimeStampAt(name, at) && EndsWith(name, ".json");
  }
  return false;
}

bool PictureRecovery::IsPartialName(const std::string& name) {
  return EndsWith(name, ".part") && IsPictureName(name.substr(0, name.size() - 5));
}

bool PictureRecovery::IsTemporaryName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at < 2) return false;
  const std::string inner = name.substr(1, at - 1);
  if (!IsPictureName(inner) && !IsStateName(inner)) return false;
  const std::string tail = name.substr(at + 5);  // <pid>-<n>
  const size_t dash = tail.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= tail.size()) return false;
  return Digits(tail, 0, dash) && Digits(tail, dash + 1, tail.size() - dash - 1);
}

PictureRecovery::Report PictureRecovery::Run() {
  Report r;
  auto& store = engine::KeyValueStore::Instance();
  std::set<std::string> named = Named();
  std::vector<File> files;
  for (const std::string& folder : {std::string(), kStateFolder}) {
    for (const auto& e : engine::DataFolder::List(folder)) {
      if (!e.isFile) continue;
      const std::string rel = folder.empty() ? e.name : folder + "/" + e.name;
      if (IsPictureName(e.name) || IsStateName(e.name)) {
        files.push_back(File{rel, Absolute(rel), IsPictureName(e.name), e.modifiedNs});
      } else if (named.count(Absolute(rel))) {
        continue;  // whatever a slot names stays, whatever its name
      } else if (IsPartialName(e.name)) {
        const std::string whole = rel.substr(0, rel.size() - 5);
        const File part{rel, Absolute(rel), true, e.modifiedNs};
        if (named.count(Absolute(whole)) && !engine::DataFolder::Exists(whole) && PictureIsWhole(part) &&
            engine::DataFolder::MoveFile(rel, whole)) {
          ++r.putInPlace;
          files.push_back(File{whole, Absolute(whole), true, e.modifiedNs});
        } else if (engine::DataFolder::DeleteFile(rel)) {
          ++r.partials;
        }
      } else if (IsTemporaryName(e.name)) {
        if (engine::DataFolder::DeleteFile(rel)) ++r.temporaries;
      }
    }
  }
  Say(r.putInPlace, "pictures of the gallery found whole under their .part name and put in place");
  Say(r.partials, "partial pictures of an interrupted save removed");
  Say(r.temporaries, "temporary files of an interrupted save removed");

  if (!store.IsOpen()) {
    // The slots the store holds on disk are unknown: no picture of the folder is touched.
    if (!files.empty()) engine::Log::Warn("start-up: the store is not open; the gallery's files are left as they are");
    return r;
  }
  // In time order; a saved scene before a picture of the same instant (it is written first).
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    if (a.t != b.t) return a.t < b.t;
    if (a.picture != b.picture) return !a.picture;
    return a.rel < b.rel;
  });
  std::vector<bool> orphan(files.size());
  std::map<std::string, std::int64_t> timeOf;
  for (size_t i = 0; i < files.size(); ++i) {
    orphan[i] = !named.count(files[i].abs);
    timeOf[files[i].abs] = files[i].t;
  }
  std::vector<Unit> units = Pair(files, orphan);
  std::vector<bool> inUnit(files.size(), false);
  for (const Unit& u : units) {
    inUnit[u.picture] = true;
    if (u.state >= 0) inUnit[u.state] = true;
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (orphan[i] && !inUnit[i]) {
      Remove(files[i]);
      ++r.scenesAlone;
    }

  // Oldest first, each where a picture of its kind saved then would have gone.
  std::sort(units.begin(), units.end(), [&](const Unit& a, const Unit& b) { return files[a.picture].t < files[b.picture].t; });
  GameStorage& storage = GameStorage::Instance();
  for (Unit& u : units) {
    const File& picture = files[u.picture];
    if (!PictureIsWhole(picture)) {
      Remove(picture);
      if (u.state >= 0) Remove(files[u.state]);
      ++r.broken;
      continue;
    }
    std::optional<ObjectSituation> meta;
    if (u.state >= 0) meta = MetaOf(files[u.state]);
    if (u.state >= 0 && !meta) {
      Remove(files[u.state]);
      u.state = -1;
    }
    const bool isFinale = meta && meta->isFinale;
    auto key = storage.firstFreeKey(isFinale);
    std::vector<std::string> displaced;
    if (key && GameStorage::thereIsAPicture(*key)) {
      // A finale picture in a full gallery takes the place of an older picture only.
      auto old = GameStorage::getAPicture(*key);
      auto it = old ? timeOf.find(Normal(*old)) : timeOf.end();
      const std::int64_t oldTime = it == timeOf.end() ? std::numeric_limits<std::int64_t>::min() : it->second;
      if (picture.t <= oldTime) {
        key.reset();
      } else {
        if (old) displaced.push_back(Normal(*old));
        if (auto s = GameStorage::gameStatePathAtKey(*key)) displaced.push_back(Normal(*s));
      }
    }
    if (!key) {
      Remove(picture);
      if (u.state >= 0) Remove(files[u.state]);
      ++r.unplaced;
      continue;
    }
    const std::optional<std::string> state =
        u.state >= 0 ? std::optional<std::string>(files[u.state].abs) : std::nullopt;
    if (!GameStorage::savePictureWithState(*key, picture.abs, state)) continue;  // logged; the files stay
    ++r.found;
    if (!state) ++r.withoutScene;
    // Its files may carry the file system's coarse time, written before the save was cut short;
    // from now on they stand in order after every older picture's, as a save would have left them.
    if (state) engine::DataFolder::Stamp(*state);
    engine::DataFolder::Stamp(picture.abs);
    named = Named();
    for (const std::string& path : displaced) {
      const std::string name = std::filesystem::path(path).filename().string();
      if (!named.count(path) && (IsPictureName(name) || IsStateName(name))) engine::DataFolder::DeleteFile(path);
    }
  }
  if (r.found > 0) {
    if (store.StartedFresh())
      engine::Log::Info("start-up: the store started fresh; ", r.found, " pictures of the data folder are back in the gallery");
    else
      engine::Log::Info("start-up: ", r.found, " pictures whose save was interrupted are back in the gallery");
  }
  Say(r.withoutScene, "of them without a saved scene to reopen");
  Say(r.unplaced, "pictures that no gallery slot could take removed");
  Say(r.broken, "pictures that do not decode removed");
  Say(r.scenesAlone, "saved scenes without their picture removed");
  return r;
}

}  // namespace zoravel
