/*
 * Turns a level snapshot into JSON text and back. ToJson flattens the positions map into two
 * parallel lists and prints them by hand in a fixed member order. FromJson checks size, syntax and
 * list shapes, reads the values tolerantly, drops pairs that fail SituationFitsTheWorld and
 * rebuilds the map. Other code should work on positions, since _keys and _values mirror it only as
 * of the last conversion.
 */
#include "game/pictures/game_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <locale>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

namespace zoravel {

// A linear search keeps insertion order and is cheap for a few dozen entries. Setting A, B, then A
// again leaves the order A, B with A's new value.
void SituationMap::Set(const std::string& key, const ObjectSituation& value) {
  for (auto& [k, v] : entries_)
    if (k == key) {
      v = value;
      return;
    }
  entries_.emplace_back(key, value);
}

// The pointer leads into the vector's storage, so use it before the next Set or Clear; null means
// the key is absent.
const ObjectSituation* SituationMap::Find(const std::string& key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

void GameState::OnBeforeSerialize() {
  _keys.clear();
  _values.clear();
  for (const auto& [k, v] : positions.entries()) {
    _keys.push_back(k);
    _values.push_back(v);
  }
}

void GameState::OnAfterDeserialize() {
  positions = SituationMap();
  const size_t n = std::min(_keys.size(), _values.size());
  for (size_t i = 0; i < n; ++i) positions.Set(_keys[i], _values[i]);
}

std::string FormatFloat(float v) {
  if (!std::isfinite(v)) return "0";  // JSON has no infinities; a broken pose is saved as the origin
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Nine significant digits are enough for a float to read back exactly. 0.1f already stops at 6
  // digits, while 16777216 reads back as 16777200 at 6 and 16777220 at 7, and matches at 8.
  for (int digits = 6; digits <= 9; ++digits) {
    out.str("");
    out.precision(digits);
    out << v;
    std::istringstream in(out.str());
    in.imbue(std::locale::classic());
    float back = 0;
    in >> back;
    if (back == v) break;
  }
  return out.str();
}

namespace {

std::string Quote(const std::string& s) { return nlohmann::json(s).dump(); }

void WriteSituation(std::string& out, const ObjectSituation& s) {
  out += "{\"position\":{\"x\":" + FormatFloat(s.position.x) + ",\"y\":" + FormatFloat(s.position.y) +
         ",\"z\":" + FormatFloat(s.position.z) + "},\"rotation\":{\"x\":" + FormatFloat(s.rotation.x) +
         ",\"y\":" + FormatFloat(s.rotation.y) + ",\"z\":" + FormatFloat(s.rotation.z) +
         ",\"w\":" + FormatFloat(s.rotation.w) + "},\"weatherStatus\":" +
         std::to_string(static_cast<int>(s.weatherStatus)) + ",\"isFinale\":" + (s.isFinale ? "true" : "false") +
         ",\"level\":" + Quote(s.level) + ",\"blob\":" + Quote(s.blob) + "}";
}

void ReadFloat(const nlohmann::json& o, const char* name, float& v) {
  if (o.is_object() && o.contains(name) && o[name].is_number()) {
    // Only what a float can hold: anything larger (or not a number) keeps the default.
    double d = o[name].get<double>();
    // Converting an out-of-range double to float is undefined behaviour, so a value such as 1e39
    // must be stopped before the cast.
    if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
      v = static_cast<float>(d);
  }
}

// Members are optional and checked for type one by one, so a wrong one costs only itself. A
// non-object yields a default record instead of being skipped, which keeps the two lists aligned
// by index.
ObjectSituation ReadSituation(const nlohmann::json& j) {
  ObjectSituation s;
  if (!j.is_object()) return s;
  if (j.contains("position")) {
    const auto& p = j["position"];
    ReadFloat(p, "x", s.position.x);
    ReadFloat(p, "y", s.position.y);
    ReadFloat(p, "z", s.position.z);
  }
  if (j.contains("rotation")) {
    const auto& r = j["rotation"];
    ReadFloat(r, "x", s.rotation.x);
    ReadFloat(r, "y", s.rotation.y);
    ReadFloat(r, "z", s.rotation.z);
    ReadFloat(r, "w", s.rotation.w);
  }
  if (j.contains("weatherStatus") && j["weatherStatus"].is_number_integer()) {
    // Kept as read; a value that names no weather is ignored when the level is restored.
    long long w = j["weatherStatus"].get<long long>();
    if (w >= INT32_MIN && w <= INT32_MAX) s.weatherStatus = static_cast<WeatherStatus>(w);
  }
  if (j.contains("isFinale") && j["isFinale"].is_boolean()) s.isFinale = j["isFinale"].get<bool>();
  if (j.contains("level") && j["level"].is_string()) s.level = j["level"].get<std::string>();
  return s;
}

}  // namespace

std::string GameState::ToJson() {
  OnBeforeSerialize();
  std::string out = "{\"_keys\":[";
  for (size_t i = 0; i < _keys.size(); ++i) out += (i ? "," : "") + Quote(_keys[i]);
  out += "],\"_values\":[";
  for (size_t i = 0; i < _values.size(); ++i) {
    if (i) out += ",";
    WriteSituation(out, _values[i]);
  }
  out += "]}";
  return out;
}

bool SituationFitsTheWorld(const ObjectSituation& s) {
  const engine::Vec3& p = s.position;
  // Written as a negated <= so that a NaN coordinate, for which these comparisons are false, is
  // refused too.
  if (!(std::fabs(p.x) <= kWorldHalfWidth && std::fabs(p.y) <= kWorldHalfHeight && std::fabs(p.z) <= kWorldHalfHeight))
    return false;
  const engine::Quat& q = s.rotation;
  // This is the squared length, so the accepted range means lengths of about 0.71 to 1.41. Zero is
  // let through because records such as META leave the rotation unfilled and would otherwise be
  // dropped.
  const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return norm == 0 || (norm > 0.5f && norm < 2.0f);
}

std::optional<GameState> GameState::FromJson(const std::string& text, std::string* why, int* refused) {
  auto fail = [why](const char* reason) -> std::optional<GameState> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (refused) *refused = 0;
  if (text.size() > kMaxFileBytes) return fail("larger than any level's snapshot");
  std::string unreadable;
  auto parsed = engine::ParseJsonText(text, engine::JsonDepth::kRecord, &unreadable);
  if (!parsed) {
    if (why) *why = unreadable;
    return std::nullopt;
  }
  const nlohmann::json j = std::move(*parsed);
  if (!j.is_object()) return fail("not a JSON object");
  GameState state;
  // Counted before the elements are copied, so an overlong list costs no further memory.
  for (const char* list : {"_keys", "_values"})
    if (j.contains(list) && j[list].is_array() && j[list].size() > kMaxEntries)
      return fail("more entries than any level has");
  if (j.contains("_keys")) {
    if (!j["_keys"].is_array()) return fail("_keys is not a list");
    for (const auto& k : j["_keys"]) {
      if (!k.is_string()) return fail("a key is not a string");
      state._keys.push_back(k.get<std::string>());
    }
  }
  if (j.contains("_values")) {
    if (!j["_values"].is_array()) return fail("_values is not a list");
    for (const auto& v : j["_values"]) state._values.push_back(ReadSituation(v));
  }
  // Entries that would put an object outside the world are left out, key and value together.
  size_t kept = 0;
  // A surplus in the longer list has no partner and is cut by the resize below; an object with
  // neither list gives an empty state, not an error.
  const size_t paired = std::min(state._keys.size(), state._values.size());
  // Survivors are compacted to the front: if entry 1 of 0 to 2 is refused, entry 2 moves to place
  // 1 and kept ends at 2.
  for (size_t i = 0; i < paired; ++i) {
    if (!SituationFitsTheWorld(state._values[i])) {
      if (refused) ++*refused;
      continue;
    }
    if (kept != i) {  // never moved onto itself: that would empty its strings
      state._keys[kept] = std::move(state._keys[i]);
      state._values[kept] = std::move(state._values[i]);
    }
    ++kept;
  }
  state._keys.resize(kept);
  state._values.resize(kept);
  state.OnAfterDeserialize();
  return state;
}

}  // namespace zoravel
