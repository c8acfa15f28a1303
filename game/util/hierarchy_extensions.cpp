/*
 * Gathers tagged transforms in a depth-first walk that appends to one shared list; the object
 * version converts that result, keeping its order.
 */
#include "game/util/hierarchy_extensions.h"

#include <algorithm>

namespace zoravel {

namespace {
void Collect(engine::Transform& t, const std::vector<std::string>& tags, std::vector<engine::Transform*>& out) {
  // Recursing before the node's own test puts children first: root A with child B, both tagged,
  // gives B, A.
  for (engine::Object* child : t.children()) Collect(child->transform(), tags, out);
  // A tag listed twice still adds the transform once; an empty list matches nothing.
  if (std::find(tags.begin(), tags.end(), t.object().tag) != tags.end()) out.push_back(&t);
}
}  // namespace

std::vector<engine::Transform*> HierarchyExtensions::FindChildrenByTag(engine::Transform& root,
                                                                       const std::vector<std::string>& tags) {
  std::vector<engine::Transform*> out;
  Collect(root, tags, out);
  return out;
}

std::vector<engine::Object*> HierarchyExtensions::FindChildrenByTag(engine::Object& root,
                                                                    const std::vector<std::string>& tags) {
  std::vector<engine::Object*> out;
  for (engine::Transform* t : FindChildrenByTag(root.transform(), tags)) out.push_back(&t->object());
  return out;
}

}  // namespace zoravel
