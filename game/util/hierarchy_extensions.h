// Searching an object's subtree by tag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace zoravel {

struct HierarchyExtensions {
  // Every transform of the subtree (the root included) whose tag is one of `tags`, children before
  // their parent: for each child in order its own results, then the root if it matches.
  static std::vector<engine::Transform*> FindChildrenByTag(engine::Transform& root, const std::vector<std::string>& tags);
  static std::vector<engine::Object*> FindChildrenByTag(engine::Object& root, const std::vector<std::string>& tags);
};

}  // namespace zoravel
