// Drawing skeleton-animated figures (engine/anim): each visible picture of a figure, back to front,
// as a textured quad on the corners its bone chain gives, so turns, mirrors and stretched bones
// come out exactly. SVG pictures are rasterised at the height they are drawn (through the sprite
// cache); a picture that cannot be read is reported once by the cache and left out, the rest of the
// figure still draws.
//
// The world's figures (SkeletonAnimation) are sorted among the world's drawables by their own
// sortingLayerName and sortingOrder (render queue 3000, like sprites) and drawn by every camera
// whose culling mask has their object's layer. SkeletonGraphic figures are drawn by their canvas
// instead (engine/ui).
#pragma once

#include <functional>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/math/vec.h"
#include "engine/render/view.h"

namespace engine {

class SkeletonAnimation;

struct SkeletonDrawing {
  // The items' corners mapped to the current view's pixels by toPixel; every colour's alpha is
  // multiplied by alpha. Returns how many pictures were drawn.
  static int DrawItems(const std::vector<SkeletonDrawItem>& items, const std::function<Vec2(Vec2)>& toPixel,
                       float alpha = 1);
  // A world figure through a camera's view (at its object's z).
  static int DrawInWorld(const SkeletonAnimation& figure, const View& view);
};

}  // namespace engine
