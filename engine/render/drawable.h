// The base of everything a camera draws in the world (sprites, lines, meshes, particles, text).
// Skeleton figures (engine/anim) are not drawables but sort among them by the same rule.
//
// Drawing order, one rule for all of them: by renderQueue (lower first; 3000 is the default, the
// water line uses 1000 to sit under everything sorted), then by sorting layer in the order of
// project.json "sortingLayers", then by sortingOrder, then farther from the camera first, then
// in creation order. Faces are never culled: mirrored (negative scale) pictures draw too.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/view.h"

namespace engine {

class Drawable : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  int renderQueue = 3000;

  // The index of sortingLayerName in the project's list (an unknown name counts as "Default").
  int sortingLayerIndex() const { return SortingLayerIndex(sortingLayerName); }
  static int SortingLayerIndex(const std::string& name);
  // The world box of what is drawn.
  virtual Bounds bounds() const = 0;
  virtual void Draw(const View& view) = 0;
  // The part of the view (pixels from its top-left) that this drawable covers with opaque pixels,
  // when that is a rectangle it knows of; what is drawn before it there is hidden.
  virtual bool OpaqueRect(const View& /*view*/, Rect& /*out*/) { return false; }
};

}  // namespace engine
