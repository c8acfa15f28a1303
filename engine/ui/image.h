// A picture on a canvas: a sprite from the content ("art/button.svg"), a run-time texture (a
// photo), or, with neither, a plain box of its colour.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string sprite;
  bool preserveAspect = false;

  void SetSprite(const std::string& path) {
    sprite = path;
    texture_.reset();
  }
  // A run-time picture; the previous one is released.
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  void DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) override;

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
