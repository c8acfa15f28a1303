// A snapshot of a level for a saved picture: where each marked object stood, the weather, and the
// meta record ("META": which level, whether it was the finale picture).
//
// File form (compact JSON, members in this order):
//   {"_keys":["Lion","Weather","META"],
//    "_values":[{"position":{"x":..,"y":..,"z":..},"rotation":{"x":..,"y":..,"z":..,"w":..},
//                "weatherStatus":0,"isFinale":false,"level":"Default","blob":""}, ...]}
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/vec.h"
#include "game/common/weather_status.h"

namespace zoravel {

struct ObjectSituation {
  engine::Vec3 position{0, 0, 0};
  engine::Quat rotation{0, 0, 0, 0};  // all zero until filled: not the identity
  WeatherStatus weatherStatus = WeatherStatus::Cloud;
  bool isFinale = false;
  std::string level = "Default";
  std::string blob;  // reserved: always written empty, never read

  bool operator==(const ObjectSituation&) const = default;
};

// An insertion-ordered map from object name to situation: storing under an existing key replaces
// the value in place; nothing is ever removed.
class SituationMap {
 public:
  void Set(const std::string& key, const ObjectSituation& value);
  const ObjectSituation* Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, ObjectSituation>>& entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::pair<std::string, ObjectSituation>> entries_;
};

class GameState {
 public:
  static inline const std::string kMetaKey = "META";

  std::vector<std::string> _keys;
  std::vector<ObjectSituation> _values;
  SituationMap positions;

  // Fills _keys and _values from positions, in its order.
  void OnBeforeSerialize();
  // Rebuilds positions from the two lists (as far as the shorter one goes).
  void OnAfterDeserialize();

  // The file text (calls OnBeforeSerialize).
  std::string ToJson();
  // Parses a file's text; nullopt (with the reason) for text that is not a saved state, or one with
  // more entries than any level has. Members missing from an element keep their construction values.
  // An entry that puts its object outside the world (see SituationFitsTheWorld) is left out, and
  // counted in *refused.
  static std::optional<GameState> FromJson(const std::string& text, std::string* why = nullptr,
                                           int* refused = nullptr);

  // More entries than this is no level's snapshot (a level holds a few dozen marked objects).
  static constexpr size_t kMaxEntries = 1000;
  // The largest saved-scene file read: a level's snapshot is a few kilobytes.
  static constexpr size_t kMaxFileBytes = 256 * 1024;
};

// Whether a saved situation fits any level's world: a position no farther than a child could ever
// pan (far inside where floats still place things precisely) and a rotation that is zero (never
// filled) or near a unit quaternion.
bool SituationFitsTheWorld(const ObjectSituation& s);
constexpr float kWorldHalfWidth = 100000.0f;
constexpr float kWorldHalfHeight = 1000.0f;

// A float written with as few digits as read back to the very same value, in the C locale.
std::string FormatFloat(float v);

}  // namespace zoravel
