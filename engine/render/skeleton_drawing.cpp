/*
 * Turns a figure's pictures into textured quads on the screen: DrawInWorld collects the items and
 * supplies the camera's mapping, while DrawItems skips what would not show and draws the rest
 * through whatever mapping it is given.
 */
#include "engine/render/skeleton_drawing.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/render/draw.h"
#include "engine/render/texture.h"

namespace engine {

int SkeletonDrawing::DrawItems(const std::vector<SkeletonDrawItem>& items, const std::function<Vec2(Vec2)>& toPixel,
                               float alpha) {
  int drawn = 0;
  for (const SkeletonDrawItem& it : items) {
    if (!it.image || it.image->empty()) continue;
    Color c = it.color;
    c.a *= alpha;
    // Negated so that a NaN alpha is skipped as well as zero or less.
    if (!(c.a > 0)) continue;
    Vec2 px[4];
    for (int k = 0; k < 4; ++k) px[k] = toPixel(it.corners[k]);
    if (!Draw::InView(px)) continue;  // a part off screen
    // Rasterised as tall as the picture's up edge is drawn.
    const float tall = (px[3] - px[0]).Length(), wide = (px[1] - px[0]).Length();
    // Dropped only when neither edge has a length; with just one collapsed it still goes on.
    if (!(tall > 0) && !(wide > 0)) continue;
    const float drawnHeight = SpriteCache::RasterHeight(tall, wide, Draw::viewSize());
    std::shared_ptr<Texture> tex = SpriteCache::Get(*it.image, drawnHeight);
    if (!tex) continue;  // unreadable: reported once by the cache
    Draw::TexturedQuad(tex.get(), px, c);
    ++drawn;
  }
  return drawn;
}

int SkeletonDrawing::DrawInWorld(const SkeletonAnimation& figure, const View& view) {
  if (!figure.valid()) return 0;
  std::vector<SkeletonDrawItem> items;
  figure.CollectDrawItems(items);
  // Item corners carry only x and y, so the whole figure is projected at this one depth.
  const float z = figure.transform().position().z;
  return DrawItems(items, [&](Vec2 p) { return view.ToPixel({p.x, p.y, z}); });
}

}  // namespace engine
