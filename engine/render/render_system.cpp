#include "engine/render/render_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/draw.h"
#include "engine/render/drawable.h"
#include "engine/render/gui.h"
#include "engine/render/render_device.h"

namespace engine {

namespace {

template <class F>
struct Pass {
  int order;
  F fn;
};
std::vector<Pass<std::function<void(const Camera&, const View&)>>>& CameraPasses() {
  static std::vector<Pass<std::function<void(const Camera&, const View&)>>> v;
  return v;
}
std::vector<Pass<std::function<void()>>>& ScreenPasses() {
  static std::vector<Pass<std::function<void()>>> v;
  return v;
}

struct Sorted {
  Drawable* d;
  int queue, layer, order;
  float distance;
  size_t index;
};

void DrawCamera(Camera& cam, const View& view, const std::vector<Drawable*>& drawables) {
  Rect vp{view.x, view.y, view.width, view.height};
  Draw::SetViewport(&vp);
  Draw::FullView(Color{cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1});
  std::vector<Sorted> list;
  list.reserve(drawables.size());
  for (size_t i = 0; i < drawables.size(); ++i) {
    Drawable* d = drawables[i];
    const int layer = d->object().layer;
    if (layer >= 0 && layer < 32 && !(static_cast<unsigned>(cam.cullingMask) & (1u << layer))) continue;
    list.push_back({d, d->renderQueue, d->sortingLayerIndex(), d->sortingOrder, view.Distance(d->transform().position()), i});
  }
  std::sort(list.begin(), list.end(), [](const Sorted& a, const Sorted& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.index < b.index;
  });
  for (const Sorted& s : list) s.d->Draw(view);
  auto passes = CameraPasses();
  for (auto& p : passes) p.fn(cam, view);
  // After-render hooks of the camera's own object.
  Object& o = cam.object();
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->enabled() && c->started()) c->OnPostRender(cam);
  }
}

void DrawDebugLines() {
  auto& lines = DebugLines::lines();
  if (lines.empty()) return;
  Camera* cam = Camera::main();
  View view;
  if (cam && View::Make(*cam, RenderDevice::width(), RenderDevice::height(), view)) {
    Rect vp{view.x, view.y, view.width, view.height};
    Draw::SetViewport(&vp);
    for (const auto& l : lines) Draw::Line(view.ToPixel(l.from), view.ToPixel(l.to), 2, l.color);
  }
  lines.clear();
}

class RenderSystem : public System {
 public:
  void Render() override { RenderPasses::DrawFrame(); }
  void Reset() override {
    DebugLines::lines().clear();
    Gui::Reset();
  }
};
RenderSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 30), true);

}  // namespace

void RenderPasses::AddCameraPass(int order, std::function<void(const Camera&, const View&)> pass) {
  auto& v = CameraPasses();
  v.push_back({order, std::move(pass)});
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

void RenderPasses::AddScreenPass(int order, std::function<void()> pass) {
  auto& v = ScreenPasses();
  v.push_back({order, std::move(pass)});
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

void RenderPasses::DrawFrame() {
  const bool drawing = RenderDevice::active() && Screen::HasArea();
  if (drawing) {
    RenderDevice::MatchScreenSize();
    Draw::SetViewport(nullptr);
    SDL_SetRenderDrawColor(RenderDevice::sdl(), 0, 0, 0, 255);
    SDL_RenderClear(RenderDevice::sdl());

    std::vector<Camera*> cameras;
    for (Camera* c : World::Get().FindObjectsOfType<Camera>())
      if (c->enabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Drawable*> drawables;
    for (Drawable* d : World::Get().FindObjectsOfType<Drawable>())
      if (d->enabled()) drawables.push_back(d);
    for (Camera* cam : cameras) {
      View view;
      if (View::Make(*cam, RenderDevice::width(), RenderDevice::height(), view)) DrawCamera(*cam, view, drawables);
    }
    Draw::SetViewport(nullptr);
  }
  if (Screen::HasArea()) {
    Draw::SetViewport(nullptr);
    auto passes = ScreenPasses();
    for (auto& p : passes) p.fn();
    Gui::BeginPass();
    World::Get().ForEachActiveComponent([](Component& c) { c.OnGUI(); });
    Gui::EndPass();
  }
  if (drawing) DrawDebugLines();
  else DebugLines::lines().clear();
  if (drawing) Draw::SetViewport(nullptr);
}

}  // namespace engine
