/*
 * Builds every scene and template found under the content root and gathers what goes wrong as
 * lines of text. LintContent first looks for a file behind each scene the project lists, then
 * walks the two folders. A file that parses and builds goes on to CheckNamedCalls, which asks the
 * built components what they would call by name. A problem in one file does not keep the next from
 * being checked.
 */
#include "engine/core/content_lint.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"

namespace engine {

namespace {

const char* ArgName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no";
    case ArgKind::Object: return "an object";
    case ArgKind::Vec2: return "a 2D vector";
    case ArgKind::Vec3: return "a 3D vector";
    case ArgKind::Number: return "a number";
    case ArgKind::Bool: return "a true-or-false";
    case ArgKind::String: return "a text";
  }
  return "an unknown";
}

// Every call by name the built objects will make reaches a method: a button's binding, a message
// sent with a receiver required. One line per call that would not, naming the file, the object
// that makes the call, the binding and the method.
void CheckNamedCalls(const std::string& file, const BuiltObjects& built, std::vector<std::string>& problems) {
  for (const auto& o : built.all) {
    for (const auto& c : o->components()) {
      std::vector<NamedCall> calls;
      // A component's type holds listing functions; each may add calls to the same vector, read
      // from this instance's own settings.
      for (const auto& list : c->type().namedCalls) list(*c, calls);
      for (const NamedCall& call : calls) {
        std::string at = file + ": " + o->Path() + ": " + call.binding + " \"" + call.method + "\": ";
        if (!call.target) {
          problems.push_back(at + "names no object");
          continue;
        }
        if (call.target->HasReceiver(call.method, call.arg)) continue;
        // The call has already failed here. This search by name alone only picks the message: the
        // method exists but takes another kind of argument, or no component has it.
        bool named = false;
        for (const auto& r : call.target->components()) named = named || r->type().FindMethod(call.method);
        problems.push_back(at + (named ? std::string("no method of that name on \"") + call.target->Path() +
                                              "\" takes " + ArgName(call.arg) + " argument"
                                        : "no component on \"" + call.target->Path() + "\" has that method"));
      }
    }
  }
}

std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  // Directory order is unspecified; sorting keeps the report in the same order from run to run.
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
      // Declared inside the loop, so each file starts with an empty set of objects.
      BuiltObjects built;
      std::string error;
      if (!SceneFile::Build(*json, file, kind.isTemplate, built, error)) problems.push_back(error);
      else CheckNamedCalls(file, built, problems);
      // The name looked up is the file's stem: "scenes/Menu.json" must be listed as "Menu". This
      // is also checked when the build above failed.
      if (!kind.isTemplate && !Project::Get().HasScene(path.stem().string()))
        problems.push_back(file + ": not listed in project.json, so the game cannot load it");
    }
  }
  return problems;
}

}  // namespace engine
