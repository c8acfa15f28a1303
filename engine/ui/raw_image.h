// A run-time picture on a canvas (a video's current picture): drawn stretched over its rectangle,
// tinted by its colour. Without a picture it draws nothing at all.
#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  void DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) override;

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
