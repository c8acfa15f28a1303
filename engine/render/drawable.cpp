/*
 * Finds a sorting layer's place in the project's list by name.
 */
#include "engine/render/drawable.h"

#include "engine/core/project.h"

namespace engine {

int Drawable::SortingLayerIndex(const std::string& name) {
  const auto& layers = Project::Get().sortingLayers();
  int fallback = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i] == name) return static_cast<int>(i);
    // Noted in passing; without such an entry the fallback stays 0.
    if (layers[i] == "Default") fallback = static_cast<int>(i);
  }
  return fallback;
}

}  // namespace engine
