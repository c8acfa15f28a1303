/*
 * Passes drawing commands to SDL at once, or records them and replays them later in the same
 * order. Each public call packs its arguments into a Call for Submit, which either runs it or
 * stores it with copies of its vertices and indices. Flush replays the record and empties it, Drop
 * empties it without drawing, and BeginFrame starts the next one. State changes such as viewport,
 * clip and blending are recorded along with the shapes, so each shape meets the state it was
 * submitted under.
 */
#include "engine/render/draw_queue.h"

#include <memory>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

struct Call {
  enum class Kind : uint8_t { Viewport, FullViewport, Clip, NoClip, DrawColor, DrawBlend, Clear, FillRect, TextureModes, Geometry, Copy };
  Kind kind;
  SDL_Color color{};
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_Rect rect{};
  SDL_FRect frect{};
  SDL_Texture* texture = nullptr;
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  // Positions in the shared arrays, not pointers: the arrays may move as they grow during the
  // frame.
  size_t firstVertex = 0, firstIndex = 0;
  int vertexCount = 0, indexCount = 0;
};

struct Kept {
  bool keeping = false;  // this frame's calls are being kept
  // The lasting setting. Flush switches keeping off but leaves this, so BeginFrame and Drop can
  // restore keeping from it.
  bool keepFrames = false;
  std::vector<Call> calls;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<std::shared_ptr<Texture>> textures;  // alive until the calls have run or are dropped
};
Kept& K() {
  static Kept k;
  return k;
}

// The vertex and index pointers matter for Geometry alone and must already point at this call's
// own data.
void Run(const Call& c, const SDL_Vertex* vertices, const int* indices) {
  SDL_Renderer* r = RenderDevice::sdl();
  if (!r) return;
  switch (c.kind) {
    case Call::Kind::Viewport: SDL_RenderSetViewport(r, &c.rect); break;
    case Call::Kind::FullViewport: SDL_RenderSetViewport(r, nullptr); break;
    case Call::Kind::Clip: SDL_RenderSetClipRect(r, &c.rect); break;
    case Call::Kind::NoClip: SDL_RenderSetClipRect(r, nullptr); break;
    case Call::Kind::DrawColor: SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a); break;
    case Call::Kind::DrawBlend: SDL_SetRenderDrawBlendMode(r, c.blend); break;
    case Call::Kind::Clear: SDL_RenderClear(r); break;
    case Call::Kind::FillRect: SDL_RenderFillRectF(r, &c.frect); break;
    case Call::Kind::TextureModes:
      SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.texture, c.color.a);
      SDL_SetTextureBlendMode(c.texture, c.blend);
      break;
    case Call::Kind::Geometry:
      SDL_RenderGeometry(r, c.texture, vertices, c.vertexCount, c.indexCount ? indices : nullptr, c.indexCount);
      break;
    case Call::Kind::Copy:
      // An exact comparison, so an angle that should count as unturned has to arrive as 0, as
      // Draw::Quad makes sure.
      if (c.angle == 0 && c.flip == SDL_FLIP_NONE) SDL_RenderCopyF(r, c.texture, nullptr, &c.frect);
      else SDL_RenderCopyExF(r, c.texture, nullptr, &c.frect, c.angle, nullptr, c.flip);
      break;
  }
}

void Hold(Texture* t) {
  // The texture must be owned by a shared_ptr, or shared_from_this fails. It is reached only while
  // calls are being kept.
  if (t) K().textures.push_back(t->shared_from_this());
}

// Kept, or run now.
void Submit(const Call& c, Texture* texture = nullptr, const SDL_Vertex* v = nullptr, const int* idx = nullptr) {
  Kept& k = K();
  if (!k.keeping) {
    Run(c, v, idx);
    return;
  }
  Call kept = c;
  // The caller's arrays may be scratch buffers that the next shape overwrites, so their contents
  // are copied.
  if (c.kind == Call::Kind::Geometry) {
    // Indices stay relative to their own call's first vertex. After a quad of 4 vertices the next
    // shape starts at 4, and Flush moves the vertex pointer there instead of changing the indices.
    kept.firstVertex = k.vertices.size();
    k.vertices.insert(k.vertices.end(), v, v + c.vertexCount);
    kept.firstIndex = k.indices.size();
    if (idx) k.indices.insert(k.indices.end(), idx, idx + c.indexCount);
  }
  Hold(texture);
  k.calls.push_back(kept);
}

}  // namespace

void DrawQueue::SetKeeping(bool keep) {
  K().keepFrames = keep;
  // Turning keeping off runs what is already recorded first, so those calls still come before
  // later direct ones.
  if (!keep) Flush();
  else K().keeping = true;
}

// Reports the setting, which stays true after a Flush even though calls then run directly.
bool DrawQueue::keeping() { return K().keepFrames; }

void DrawQueue::BeginFrame() {
  Drop();
  K().keeping = K().keepFrames;
}

void DrawQueue::Flush() {
  Kept& k = K();
  // Calls made after a flush go straight to SDL until BeginFrame, Drop or SetKeeping(true) starts
  // recording again.
  k.keeping = false;
  for (const Call& c : k.calls) {
    const bool geometry = c.kind == Call::Kind::Geometry;
    Run(c, geometry ? k.vertices.data() + c.firstVertex : nullptr,
        geometry && c.indexCount > 0 ? k.indices.data() + c.firstIndex : nullptr);
  }
  k.calls.clear();
  k.vertices.clear();
  k.indices.clear();
  // Released only after the loop, since the calls hold plain SDL_Texture pointers.
  k.textures.clear();
  // SDL batches commands itself; this pushes them to the backend but doesn't present the frame.
  if (RenderDevice::sdl()) SDL_RenderFlush(RenderDevice::sdl());
}

void DrawQueue::Drop() {
  Kept& k = K();
  k.calls.clear();
  k.vertices.clear();
  k.indices.clear();
  k.textures.clear();
  k.keeping = k.keepFrames;
}

// Counts state changes as well as shapes, so it is not the number of draw calls.
int DrawQueue::keptCount() { return static_cast<int>(K().calls.size()); }

void DrawQueue::SetViewport(const SDL_Rect* rect) {
  Call c{rect ? Call::Kind::Viewport : Call::Kind::FullViewport};
  if (rect) c.rect = *rect;
  Submit(c);
}

void DrawQueue::SetClip(const SDL_Rect* rect) {
  Call c{rect ? Call::Kind::Clip : Call::Kind::NoClip};
  if (rect) c.rect = *rect;
  Submit(c);
}

void DrawQueue::SetDrawColor(SDL_Color color) {
  Call c{Call::Kind::DrawColor};
  c.color = color;
  Submit(c);
}

void DrawQueue::SetDrawBlendMode(SDL_BlendMode mode) {
  Call c{Call::Kind::DrawBlend};
  c.blend = mode;
  Submit(c);
}

// SDL clears the whole target in the current draw colour, ignoring viewport and clip, so the
// colour has to be set first.
void DrawQueue::Clear() { Submit(Call{Call::Kind::Clear}); }

void DrawQueue::FillRect(const SDL_FRect& rect) {
  Call c{Call::Kind::FillRect};
  c.frect = rect;
  Submit(c);
}

// Tint and blending live on the SDL texture and last until changed, so this goes right before the
// draw that needs it. Recording it lets one texture be drawn with different tints in a frame.
void DrawQueue::SetTextureModes(Texture& texture, SDL_Color mod, SDL_BlendMode mode) {
  Call c{Call::Kind::TextureModes};
  c.texture = texture.sdl();
  if (!c.texture) return;
  c.color = mod;
  c.blend = mode;
  Submit(c, &texture);
}

void DrawQueue::Geometry(Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
  Call c{Call::Kind::Geometry};
  c.texture = texture ? texture->sdl() : nullptr;
  // Having no texture is fine and gives plain coloured triangles; a texture without an SDL texture
  // behind it draws nothing.
  if (texture && !c.texture) return;
  c.vertexCount = vertexCount;
  c.indexCount = indices ? indexCount : 0;
  Submit(c, texture, vertices, indices);
}

void DrawQueue::Copy(Texture& texture, const SDL_FRect& dst, double angle, SDL_RendererFlip flip) {
  Call c{Call::Kind::Copy};
  c.texture = texture.sdl();
  if (!c.texture) return;
  c.frect = dst;
  c.angle = angle;
  c.flip = flip;
  Submit(c, &texture);
}

}  // namespace engine
