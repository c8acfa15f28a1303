#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/image/codecs.h"
#include "engine/render/render_device.h"
#include "engine/render/svg_size.h"

namespace engine {

std::optional<Bitmap> BitmapFromSurface(SDL_Surface* s) {
  if (!s) return std::nullopt;
  // A surface already in RGBA order (as the SVG loader makes them) is read as it is, not copied first.
  SDL_Surface* rgba = s->format->format == SDL_PIXELFORMAT_RGBA32 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba != s) SDL_FreeSurface(s);
  if (!rgba) return std::nullopt;
  // The rows are appended as they are read: the bitmap is not cleared first only to be overwritten.
  Bitmap img;
  img.width = rgba->w;
  img.height = rgba->h;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  img.rgba.reserve(row * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* from = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    img.rgba.insert(img.rgba.end(), from, from + row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

std::shared_ptr<Texture> Texture::FromImage(Bitmap image) {
  if (image.empty()) return nullptr;
  return std::shared_ptr<Texture>(new Texture(std::move(image)));
}

std::shared_ptr<Texture> Texture::Uploaded(Bitmap image) {
  auto t = FromImage(std::move(image));
  if (t) t->dropPixels_ = true;
  return t;
}

bool Texture::stale() const { return !pixels_ && (!sdl_ || generation_ != RenderDevice::generation()); }

size_t Texture::bytes() const {
  size_t one = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  return (pixels_ ? pixels_->rgba.size() : 0) + (sdl_ ? one : 0);
}

Texture::~Texture() {
  // Textures of a renderer that is gone were freed with it.
  if (sdl_ && generation_ == RenderDevice::generation()) SDL_DestroyTexture(sdl_);
}

SDL_Texture* Texture::sdl() {
  if (!RenderDevice::active()) return nullptr;
  if (sdl_ && generation_ == RenderDevice::generation()) return sdl_;
  if (!pixels_) return nullptr;  // pixels let go of: the owner makes it again
  const Bitmap& image_ = *pixels_;
  sdl_ = SDL_CreateTexture(RenderDevice::sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image_.width,
                           image_.height);
  generation_ = RenderDevice::generation();
  if (!sdl_) {
    Log::Warn("cannot make a ", image_.width, "x", image_.height, " texture: ", SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(sdl_, nullptr, image_.rgba.data(), image_.width * 4);
  int runStart = 0;
  for (int y = 0; y < image_.height; ++y) {
    const uint8_t* row = image_.pixel(0, y);
    bool full = true;
    for (int x = 0; x < image_.width && full; ++x) full = row[x * 4 + 3] == 255;
    if (!full) runStart = y + 1;
    else if (y + 1 - runStart > opaqueEnd_ - opaqueFirst_) opaqueFirst_ = runStart, opaqueEnd_ = y + 1;
  }
  opaque_ = opaqueFirst_ == 0 && opaqueEnd_ == image_.height;
  SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  if (dropPixels_) pixels_.reset();
  return sdl_;
}

namespace {

struct Source {
  bool ok = false;
  bool svg = false;
  std::vector<uint8_t> bytes;
  Vec2 natural;
  std::shared_ptr<Texture> raster;  // PNG and JPEG
  struct Step {
    std::shared_ptr<Texture> texture;
    int lastFrame = 0;
  };
  std::map<int, Step> sizes;  // SVG, by rasterised height
  bool readable = false;      // SVG: the loader has drawn it once
};

// Rasterised steps are dropped, least recently drawn first, when they hold more than this.
constexpr size_t kSvgBudgetBytes = 160u << 20;
constexpr int kKeepFrames = 120;  // drawn within the last two seconds: never dropped

struct Cache {
  std::unordered_map<std::string, Source> sources;
};
Cache& C() {
  static Cache c;
  return c;
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}


// SDL_image's SVG loader keeps a little memory of every file it fails to parse, so what holds no
// <svg> element at all is turned away before it gets there.
bool LooksLikeSvg(const std::vector<uint8_t>& bytes) {
  static constexpr char kTag[] = "<svg";
  return std::search(bytes.begin(), bytes.end(), kTag, kTag + 4) != bytes.end();
}

// Drawn `height` pixels tall, or at its own size when `height` is 0. Either way the loader gets a
// bound on both sides and takes the smaller of the two scales: at a height, the caps' width, so a
// picture far wider than tall never comes out wider than them; at its own size, the size the file
// declares (`bound`), so a file whose attributes the loader reads otherwise than the size check
// did is drawn no larger than what the check let through. Only such a file is drawn at its own
// size, to learn it: one that declares its size plainly is taken at its word.
std::optional<Bitmap> RasteriseSvg(const std::vector<uint8_t>& bytes, int height, Vec2 bound = {}) {
  if (!LooksLikeSvg(bytes)) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  int w = kMaxImageSide, h = height;
  if (height <= 0) {
    w = std::max(1, static_cast<int>(std::ceil(bound.x)));
    h = std::max(1, static_cast<int>(std::ceil(bound.y)));
  }
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return BitmapFromSurface(s);
}

Source& Load(const std::string& path) {
  auto it = C().sources.find(path);
  if (it != C().sources.end()) return it->second;
  Source& src = C().sources[path];
  std::ifstream in(Assets::Path(path), std::ios::binary);
  if (!in) {
    Log::Warn("sprite \"", path, "\" not found; it is not drawn");
    return src;
  }
  src.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (EndsWith(path, ".svg")) {
    src.svg = true;
    // Drawn at its own size only once that size is known to fit the caps.
    const auto declared = DeclaredSvgSize({reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()});
    if (!declared || !(declared->x <= kMaxImageSide && declared->y <= kMaxImageSide) ||
        !ImageSizeAcceptable(static_cast<int64_t>(std::ceil(declared->x)), static_cast<int64_t>(std::ceil(declared->y)))) {
      Log::Warn("sprite \"", path, "\" declares no size in pixels, or one over ", kMaxImageSide, " px a side or ",
                kMaxImagePixels, " pixels; it is not drawn");
      src.bytes.clear();
      return src;
    }
    const auto plain = PlainSvgSize({reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()});
    if (plain && *plain == *declared) {
      src.natural = *plain;
    } else {
      auto natural = RasteriseSvg(src.bytes, 0, *declared);
      if (!natural || !ImageSizeAcceptable(natural->width, natural->height)) {
        Log::Warn("sprite \"", path, "\" is not a readable SVG; it is not drawn");
        src.bytes.clear();
        return src;
      }
      src.natural = {static_cast<float>(natural->width), static_cast<float>(natural->height)};
      src.readable = true;
    }
    src.ok = true;
  } else {
    auto image = DecodeImage(src.bytes);
    src.bytes.clear();
    if (!image) {
      Log::Warn("sprite \"", path, "\" is not a readable PNG or JPEG; it is not drawn");
      return src;
    }
    src.natural = {static_cast<float>(image->width), static_cast<float>(image->height)};
    src.raster = Texture::FromImage(std::move(*image));
    src.ok = true;
  }
  return src;
}

void TrimSvgSteps() {
  size_t total = 0;
  struct Candidate {
    int lastFrame;
    Source* source;
    int height;
    size_t bytes;
  };
  std::vector<Candidate> old;
  for (auto& [path, src] : C().sources)
    for (auto& [h, step] : src.sizes) {
      size_t b = step.texture ? std::max(step.texture->bytes(), static_cast<size_t>(step.texture->width()) * step.texture->height() * 4) : 0;
      total += b;
      if (Time::frameCount - step.lastFrame > kKeepFrames) old.push_back({step.lastFrame, &src, h, b});
    }
  if (total <= kSvgBudgetBytes) return;
  std::sort(old.begin(), old.end(), [](const Candidate& a, const Candidate& b) { return a.lastFrame < b.lastFrame; });
  for (const Candidate& c : old) {
    if (total <= kSvgBudgetBytes) break;
    c.source->sizes.erase(c.height);
    total -= c.bytes;
  }
}

}  // namespace

int SpriteCache::BucketHeight(float px) {
  if (!(px > 8)) return 8;
  if (px > 4096) return 4096;
  // Steps of 2^(1/4): a sprite drawn at any size is rasterised at most 19 % larger than needed.
  int step = static_cast<int>(std::floor(std::log2(px) * 4.0f));
  auto height = [](int s) { return static_cast<int>(std::ceil(std::exp2(static_cast<float>(s) / 4.0f) - 1e-3f)); };
  while (height(step) < px) ++step;
  return std::min(4096, height(step));
}

float SpriteCache::RasterHeight(float tall, float wide, Vec2 view) {
  if (!(tall > 0)) return tall;
  float scale = 1;
  if (view.y > 0 && tall > 2 * view.y) scale = std::min(scale, 2 * view.y / tall);
  if (view.x > 0 && wide > 2 * view.x) scale = std::min(scale, 2 * view.x / wide);
  return tall * scale;
}

std::shared_ptr<Texture> SpriteCache::Get(const std::string& path, float pixelHeight) {
  if (path.empty()) return nullptr;
  Source& src = Load(path);
  if (!src.ok) return nullptr;
  if (!src.svg) return src.raster;
  int h = BucketHeight(pixelHeight);
  // Never wider than the caps either.
  if (src.natural.y > 0 && src.natural.x / src.natural.y * static_cast<float>(h) > 4096)
    h = std::max(1, static_cast<int>(4096 * src.natural.y / src.natural.x));
  auto it = src.sizes.find(h);
  if (it != src.sizes.end() && !(it->second.texture && it->second.texture->stale())) {
    it->second.lastFrame = Time::frameCount;
    return it->second.texture;
  }
  auto image = RasteriseSvg(src.bytes, h);
  if (!image && !src.readable) {
    // Its size was read from the text, but the loader cannot draw it at all.
    Log::Warn("sprite \"", path, "\" is not a readable SVG; it is not drawn");
    src = Source{};
    return nullptr;
  }
  src.readable = src.readable || image.has_value();
  // Without a renderer the pixels are all there is; with one they live on the renderer only.
  std::shared_ptr<Texture> tex;
  if (image) tex = RenderDevice::active() ? Texture::Uploaded(std::move(*image)) : Texture::FromImage(std::move(*image));
  if (!tex) Log::Warn("sprite \"", path, "\" cannot be rasterised at ", h, " px");
  src.sizes[h] = {tex, Time::frameCount};
  TrimSvgSteps();
  return tex;
}

std::optional<Vec2> SpriteCache::NaturalSize(const std::string& path) {
  if (path.empty()) return std::nullopt;
  Source& src = Load(path);
  if (!src.ok) return std::nullopt;
  return src.natural;
}

void SpriteCache::Clear() { C().sources.clear(); }

size_t SpriteCache::size() {
  size_t n = 0;
  for (auto& [k, s] : C().sources) n += s.svg ? s.sizes.size() : (s.raster ? 1 : 0);
  return n;
}

}  // namespace engine
