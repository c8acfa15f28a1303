/*
 * Owns the one SDL renderer, made either for a window or in software over an in-memory surface.
 * Both Init functions shut down what was there, create the new renderer, raise the generation,
 * install the frame readers and tell DrawQueue whether to keep its draws. A non-null surface_
 * marks the headless case, and resizing, reading, finishing and presenting branch on it. Draws may
 * still wait in DrawQueue, so Finish and ReadFrame flush it first.
 */
#include "engine/render/render_device.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/image/codecs.h"
#include "engine/image/screen_capture.h"
#include "engine/input/screen.h"
#include "engine/render/draw_queue.h"
#include "engine/render/screenshot.h"

namespace engine {

namespace {
// The flag is set before the attempt, so a failed start is not tried again when the renderer is
// remade.
void InitLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) Log::Error("SDL_ttf: ", TTF_GetError());
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

// The renderer offers what it has drawn to the capture service and to screenshots.
void InstallReaders() {
  ScreenCapture::readFrame = [] { return RenderDevice::ReadFrame(); };
  Screenshots::writePng = [](const std::filesystem::path& path) {
    auto frame = RenderDevice::ReadFrame();
    if (!frame) {
      Log::Warn("screenshot: nothing has been drawn, ", path.string(), " not written");
      return false;
    }
    auto png = EncodePng(*frame);
    // A failed encoding ends here with false, before the path is touched.
    return png && WriteFileAtomically(path, *png);
  };
}
}  // namespace

bool RenderDevice::InitHeadless() {
  Shutdown();
  InitLibraries();
  // A screen without a size still gets a surface: 0 x 0 becomes 1 x 1, and MatchScreenSize remakes
  // it once Screen has an area.
  int w = Screen::width > 0 ? Screen::width : 1, h = Screen::height > 0 ? Screen::height : 1;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    Log::Error("cannot make a ", w, "x", h, " drawing surface: ", SDL_GetError());
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    Log::Error("cannot make the software renderer: ", SDL_GetError());
    // The pointer must be cleared as well, or headless() would report a surface that has been
    // freed.
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  software_ = true;
  ++generation_;
  InstallReaders();
  DrawQueue::SetKeeping(onlyReadFrames_);
  return true;
}

bool RenderDevice::InitForWindow(SDL_Window* window) {
  Shutdown();
  InitLibraries();
  // SDL reads this hint when a texture is created, so it is set before any texture of this
  // renderer; "1" asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    Log::Warn("no accelerated renderer (", SDL_GetError(), "); drawing in software");
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    Log::Error("cannot make a renderer: ", SDL_GetError());
    return false;
  }
  window_ = window;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  // Asked of the renderer that was really made, so the answer holds for the fallback too.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  ++generation_;
  InstallReaders();
  // onlyReadFrames_ itself stays as set, for a later headless start.
  DrawQueue::SetKeeping(false);
  Log::Info("drawing with the ", backendName(), " renderer");
  return true;
}

void RenderDevice::Shutdown() {
  // With the renderer gone there is nothing to read: screenshots and pictures find no reader, as
  // in a run that never drew.
  ScreenCapture::readFrame = nullptr;
  Screenshots::writePng = nullptr;
  // Queued draws go before the renderer they were meant for. The renderer then goes before the
  // surface, because the software one draws into it.
  DrawQueue::Drop();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  // A remake raises the number twice, here and in Init: the first start gives 2, the next 4.
  // Textures of a destroyed renderer thus count as old at once.
  if (renderer_ || surface_) ++generation_;
  renderer_ = nullptr;
  software_ = false;
  surface_ = nullptr;
  // The window is only forgotten, not destroyed; that stays with the caller.
  window_ = nullptr;
}

int RenderDevice::width() {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderDevice::height() {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void RenderDevice::MatchScreenSize() {
  if (!surface_ || !Screen::HasArea()) return;
  // The remake drops the queue and the picture so far, so it belongs before the frame's first
  // draw.
  if (surface_->w != Screen::width || surface_->h != Screen::height) InitHeadless();
}

void RenderDevice::SetDrawOnlyReadFrames(bool onlyRead) {
  onlyReadFrames_ = onlyRead;
  if (surface_) DrawQueue::SetKeeping(onlyRead);
}

void RenderDevice::Finish() {
  if (!renderer_) return;
  DrawQueue::Flush();
  if (surface_) return;
  // Reading a pixel back waits for the renderer to finish the frame.
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

std::optional<Bitmap> RenderDevice::ReadFrame() {
  if (!renderer_) return std::nullopt;
  DrawQueue::Flush();
  if (surface_) {
    Bitmap out(surface_->w, surface_->h);
    SDL_LockSurface(surface_);
    // Rows are copied one at a time because the surface's pitch may be wider than four bytes per
    // pixel times the width.
    for (int y = 0; y < surface_->h; ++y)
      std::memcpy(out.pixel(0, y), static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch,
                  static_cast<size_t>(surface_->w) * 4);
    SDL_UnlockSurface(surface_);
    return out;
  }
  int w = width(), h = height();
  if (w <= 0 || h <= 0) return std::nullopt;
  Bitmap out(w, h);
  // With no rectangle given, SDL reads the current viewport, so one left by a camera would yield
  // only its part of the output. The viewport stays reset afterwards.
  SDL_RenderSetViewport(renderer_, nullptr);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
    Log::Warn("cannot read the frame back: ", SDL_GetError());
    return std::nullopt;
  }
  return out;
}

void RenderDevice::Present() {
  if (renderer_ && !surface_) SDL_RenderPresent(renderer_);
}

const char* RenderDevice::backendName() {
  static SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "no";
  return info.name;
}

}  // namespace engine
