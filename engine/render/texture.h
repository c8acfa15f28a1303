// Pictures the renderer can draw. A Texture keeps its pixels and uploads them to whichever
// renderer is current when it is first drawn; it is freed with its last owner, so replacing a
// sprite's texture frees the old one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/image/bitmap.h"
#include "engine/math/vec.h"

struct SDL_Texture;

namespace engine {

class Texture {
 public:
  static std::shared_ptr<Texture> FromImage(Bitmap image);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Bitmap& image() const { return image_; }
  // The renderer's texture (uploaded on first use); nullptr without a renderer.
  SDL_Texture* sdl();

 private:
  explicit Texture(Bitmap image) : image_(std::move(image)) {}
  Bitmap image_;
  SDL_Texture* sdl_ = nullptr;
  uint64_t generation_ = 0;
};

// Art under the content root by path ("art/boat.svg", "art/sky.png"). SVG is rasterised at the
// size it is drawn, in steps of about a fifth, and each step is kept; PNG and JPEG are read once.
// A missing or broken file is reported once and gives nullptr.
class SpriteCache {
 public:
  // pixelHeight: how tall the picture is drawn on screen (only SVG uses it).
  static std::shared_ptr<Texture> Get(const std::string& path, float pixelHeight);
  // The picture's own size in pixels (an SVG's width and height), or nothing.
  static std::optional<Vec2> NaturalSize(const std::string& path);
  // The height an SVG is rasterised at for a drawn height (exposed for tests).
  static int BucketHeight(float pixelHeight);
  static void Clear();
  static size_t size();
};

}  // namespace engine
