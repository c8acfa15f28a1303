// Project settings from assets/project.json: the scenes of the build (the first one starts the
// game), the names of the 32 object layers, the tags, and the sorting layers in drawing order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Project {
 public:
  static Project& Get();
  // Reads the settings again (tests switch content roots).
  void Reload();

  const std::vector<std::string>& scenes() const { return scenes_; }
  bool HasScene(const std::string& name) const;
  // -1 if no layer has that name.
  int LayerFromName(const std::string& name) const;
  // "" for an unnamed layer.
  const std::string& LayerName(int layer) const;
  bool HasTag(const std::string& tag) const;
  const std::vector<std::string>& tags() const { return tags_; }
  const std::vector<std::string>& sortingLayers() const { return sortingLayers_; }
  // The whole file, for modules with settings of their own ("physics", ...).
  const nlohmann::json& raw() const { return raw_; }

 private:
  Project();
  std::vector<std::string> scenes_;
  std::vector<std::string> layers_;
  std::vector<std::string> tags_;
  std::vector<std::string> sortingLayers_;
  nlohmann::json raw_;
};

}  // namespace engine
