/*
 * Loads the project's scenes, tags, layers and sorting layers from project.json and answers
 * lookups by name or number. The single instance loads on first use, and Reload starts again from
 * built-in defaults, so a missing or unreadable file leaves those in place.
 */
#include "engine/core/project.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

Project& Project::Get() {
  static Project project;
  return project;
}

Project::Project() { Reload(); }

void Project::Reload() {
  scenes_.clear();
  tags_ = {"Untagged", "MainCamera"};
  layers_.assign(32, "");
  layers_[0] = "Default";
  sortingLayers_ = {"Default"};
  raw_ = nlohmann::json::object();

  auto text = Assets::ReadText(Assets::Path("project.json"));
  if (!text) {
    Log::Error("project settings missing: ", Assets::Path("project.json").string());
    return;
  }
  std::string why = "not an object";
  auto parsed = ParseJsonText(*text, JsonDepth::kProject, &why);
  if (!parsed || !parsed->is_object()) {
    Log::Error("project settings cannot be read (", why, "): ", Assets::Path("project.json").string());
    return;
  }
  const nlohmann::json j = std::move(*parsed);
  // Kept whole, including keys not read below; after a failed load it stays an empty object.
  raw_ = j;
  if (j.contains("scenes") && j["scenes"].is_array())
    for (auto& s : j["scenes"])
      if (s.is_string()) scenes_.push_back(s.get<std::string>());
  if (j.contains("layers") && j["layers"].is_object())
    for (auto& [k, v] : j["layers"].items()) {
      // Stays -1 when the key is not a number, so the range check below rejects it along with 32
      // and up.
      int n = -1;
      try {
        n = std::stoi(k);
      } catch (...) {
      }
      if (n < 0 || n > 31 || !v.is_string()) {
        Log::Warn("project settings: bad layer entry \"", k, "\"");
        continue;
      }
      layers_[n] = v.get<std::string>();
    }
  // Adds to the two built-in tags and skips duplicates.
  if (j.contains("tags") && j["tags"].is_array())
    for (auto& t : j["tags"])
      if (t.is_string() && !HasTag(t.get<std::string>())) tags_.push_back(t.get<std::string>());
  if (j.contains("sortingLayers") && j["sortingLayers"].is_array()) {
    // Unlike tags, a list in the file replaces the default; one without any strings brings
    // "Default" back.
    sortingLayers_.clear();
    for (auto& t : j["sortingLayers"])
      if (t.is_string()) sortingLayers_.push_back(t.get<std::string>());
    if (sortingLayers_.empty()) sortingLayers_ = {"Default"};
  }
}

bool Project::HasScene(const std::string& name) const {
  return std::find(scenes_.begin(), scenes_.end(), name) != scenes_.end();
}

int Project::LayerFromName(const std::string& name) const {
  // Unnamed layers hold an empty string, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layers_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Project::LayerName(int layer) const {
  // Static, so the returned reference stays valid for a number out of range.
  static const std::string none;
  return layer >= 0 && layer < 32 ? layers_[static_cast<size_t>(layer)] : none;
}

bool Project::HasTag(const std::string& tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

}  // namespace engine
