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

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// The pixels of an SDL surface as RGBA rows; the surface is freed. Nothing for a missing surface.
std::optional<Bitmap> BitmapFromSurface(SDL_Surface* surface);

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  static std::shared_ptr<Texture> FromImage(Bitmap image);
  // A texture that lets go of its pixels once they are on the renderer (pictures that can be
  // made again, like rasterised SVG); it cannot be uploaded to a later renderer.
  static std::shared_ptr<Texture> Uploaded(Bitmap image);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels (empty for an uploaded texture that has let go of them).
  const Bitmap& image() const { return pixels_ ? *pixels_ : kNoPixels; }
  // The same pixels, shared: a worker may read them (encode a picture) while the texture is drawn.
  std::shared_ptr<const Bitmap> sharedImage() const { return pixels_; }
  // Has lost its pixels and the renderer that held them: it must be made again.
  bool stale() const;
  // Bytes held in memory and on the renderer.
  size_t bytes() const;
  // The renderer's texture (uploaded on first use); nullptr without a renderer.
  SDL_Texture* sdl();
  // Every pixel fully opaque (known once uploaded): such a picture needs no blending.
  bool opaque() const { return opaque_; }
  // The longest run of rows in which every pixel is opaque, [first, end) from the top (known once
  // uploaded; empty when there is none): what the picture hides behind it.
  int opaqueRowsFirst() const { return opaqueFirst_; }
  int opaqueRowsEnd() const { return opaqueEnd_; }

 private:
  explicit Texture(Bitmap image)
      : width_(image.width), height_(image.height), pixels_(std::make_shared<const Bitmap>(std::move(image))) {}
  static inline const Bitmap kNoPixels{};
  int width_ = 0, height_ = 0;
  std::shared_ptr<const Bitmap> pixels_;  // never changed once made; let go of when dropped
  bool dropPixels_ = false;
  bool opaque_ = false;
  int opaqueFirst_ = 0, opaqueEnd_ = 0;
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
  // How tall to rasterise a picture drawn `tall` x `wide` pixels on a view of that size: as drawn,
  // except that a picture much larger than the view is made no larger than twice the view in
  // either direction (what shows of it is then drawn up to twice enlarged, never rasterised
  // at many screens' size).
  static float RasterHeight(float tall, float wide, Vec2 view);
  // The height an SVG is rasterised at for a drawn height (exposed for tests).
  static int BucketHeight(float pixelHeight);
  static void Clear();
  static size_t size();
};

}  // namespace engine
