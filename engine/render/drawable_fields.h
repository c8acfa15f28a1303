// The scene fields every drawable shares, for the registrations of its kinds.
#pragma once

#include "engine/core/registry.h"
#include "engine/render/drawable.h"

namespace engine {

template <class T>
void AddDrawableFields(TypeBuilder<T>& t) {
  t.template field<std::string>("sortingLayerName", &Drawable::sortingLayerName);
  t.template field<int>("sortingOrder", &Drawable::sortingOrder);
  t.template field<int>("renderQueue", &Drawable::renderQueue);
}

}  // namespace engine
