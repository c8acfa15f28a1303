// A picture in the world: an SVG, PNG or JPEG under the content root ("art/boat.svg"), or a
// picture made at run time (a captured screen, a decoded photo).
#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteRenderer : public Drawable {
 public:
  std::string sprite;  // asset path; empty draws nothing
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  // Size in world units before the object's scale; (0, 0) takes the picture's own size divided
  // by pixelsPerUnit, one of them 0 keeps the picture's proportions.
  Vec2 size{0, 0};
  float pixelsPerUnit = 100;
  Vec2 pivot{0.5f, 0.5f};

  // Swaps the picture (the previous run-time texture, if any, is released).
  void SetSprite(const std::string& path);
  void SetTexture(std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Whether there is something to draw (a readable sprite or a texture).
  bool hasPicture() const;
  // The unscaled size in world units (0 when there is no picture).
  Vec2 localSize() const;

  Bounds bounds() const override;
  void Draw(const View& view) override;
  // An unturned picture drawn without transparency: the band of its rows that is wholly opaque.
  bool OpaqueRect(const View& view, Rect& out) override;

 private:
  void Corners(Vec3 out[4]) const;
  // Where it lands on the view and the picture drawn there; nullptr when nothing is drawn.
  std::shared_ptr<Texture> Placed(const View& view, Vec2 px[4]);
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
