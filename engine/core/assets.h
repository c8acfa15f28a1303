// Where the game's content lives (scenes, templates, art, strings) and reading it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Assets {
 public:
  // The content root: the folder set here, else $ZORAVEL_ASSETS, else the source tree's assets/.
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();
  static std::filesystem::path ScenePath(const std::string& sceneName);
  static std::filesystem::path TemplatePath(const std::string& templateName);
  // A path below the content root (forward slashes), e.g. "strings/Localizable_en.json".
  static std::filesystem::path Path(const std::string& relative);
  static bool Exists(const std::filesystem::path& p);
  // The whole file, or nullopt (logged) when it cannot be read.
  static std::optional<std::string> ReadText(const std::filesystem::path& p);
};

}  // namespace engine
