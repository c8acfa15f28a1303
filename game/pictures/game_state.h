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
  // Parses a file's text; nullopt (with the reason) for text that is not a saved state. Members
  // missing from an element keep their construction values.
  static std::optional<GameState> FromJson(const std::string& text, std::string* why = nullptr);
};

// A float written with as few digits as read back to the very same value, in the C locale.
std::string FormatFloat(float v);

}  // namespace zoravel
