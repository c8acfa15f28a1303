// Scene and template files: JSON trees of objects with their components' field values.
//
// An object:
//   { "name": "Boat", "tag": "Untagged", "layer": "Draggable" | 8, "active": true, "keep": false,
//     "position": [x, y, z], "rotation": degrees-about-z | [x, y, z], "scale": [x, y, z] | s,
//     "components": [ { "type": "BoatState", "enabled": true, "<field>": value, ...,
//                       "fields": { "type": value } } ],   (for fields named "type" or "enabled")
//     "children": [ object, ... ] }
// An instance of a template (assets/templates/<Name>.json, a single object):
//   { "template": "Name", <any key above but "components">,
//     "set": { "Type": { "<field>": value }, "Child/Path:Type": { ... } } }
// References to objects are paths: in a scene from a root object ("Canvas/Slider"), in a template
// from the template's root ("." is the root, "Manager" a child of it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/object.h"

namespace engine {

// Objects built from a file but not yet in the world (no Awake yet).
struct BuiltObjects {
  std::vector<std::unique_ptr<Object>> all;  // parents before children
  std::vector<Object*> roots;
};

class SceneFile {
 public:
  // Builds the objects of a scene ("objects": [...]) or of a template (one object). On an error
  // returns false with a message naming the file and the object path.
  static bool Build(const Json& content, const std::string& file, bool isTemplate, BuiltObjects& out,
                    std::string& error);
  // The parsed template, cached; nullptr (logged) when missing or not JSON.
  static const Json* LoadTemplate(const std::string& name);
  static void ClearCache();
  // Parses a file into JSON; nullopt with a logged error.
  static std::optional<Json> ReadJson(const std::filesystem::path& path);
};

}  // namespace engine
