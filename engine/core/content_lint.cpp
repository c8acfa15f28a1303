#include "engine/core/content_lint.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"

namespace engine {

namespace {
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

std::vector<std::string> LintContent() {
  std::vector<std::string> problems;
  for (const auto& name : Project::Get().scenes())
    if (!Assets::Exists(Assets::ScenePath(name))) problems.push_back("project.json: scene \"" + name + "\" has no file");
  struct Kind {
    const char* folder;
    bool isTemplate;
  };
  for (Kind kind : {Kind{"scenes", false}, Kind{"templates", true}}) {
    for (const auto& path : JsonFiles(Assets::Root() / kind.folder)) {
      std::string file = std::string(kind.folder) + "/" + path.filename().string();
      auto json = SceneFile::ReadJson(path);
      if (!json) {
        problems.push_back(file + ": not valid JSON");
        continue;
      }
      BuiltObjects built;
      std::string error;
      if (!SceneFile::Build(*json, file, kind.isTemplate, built, error)) problems.push_back(error);
      if (!kind.isTemplate && !Project::Get().HasScene(path.stem().string()))
        problems.push_back(file + ": not listed in project.json, so the game cannot load it");
    }
  }
  return problems;
}

}  // namespace engine
