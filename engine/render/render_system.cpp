#include "engine/render/render_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/draw.h"
#include "engine/render/drawable.h"
#include "engine/render/gui.h"
#include "engine/render/render_device.h"
#include "engine/render/skeleton_drawing.h"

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

// One thing a camera draws: a drawable, or a skeleton figure sorted by its own layer and order.
struct Sorted {
  Drawable* d;
  SkeletonAnimation* figure;
  int queue, layer, order;
  float distance;
  size_t index;
};

constexpr int kFigureRenderQueue = 3000;

void DrawCamera(Camera& cam, const View& view, const std::vector<Drawable*>& drawables,
                const std::vector<SkeletonAnimation*>& figures) {
  Rect vp{view.x, view.y, view.width, view.height};
  Draw::SetViewport(&vp);
  Draw::FullView(Color{cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1});
  std::vector<Sorted> list;
  list.reserve(drawables.size() + figures.size());
  auto culled = [&](const Object& o) {
    const int layer = o.layer;
    return layer >= 0 && layer < 32 && !(static_cast<unsigned>(cam.cullingMask) & (1u << layer));
  };
  for (size_t i = 0; i < drawables.size(); ++i) {
    Drawable* d = drawables[i];
    if (culled(d->object())) continue;
    list.push_back({d, nullptr, d->renderQueue, d->sortingLayerIndex(), d->sortingOrder,
                    view.Distance(d->transform().position()), i});
  }
  for (size_t i = 0; i < figures.size(); ++i) {
    SkeletonAnimation* f = figures[i];
    if (culled(f->object())) continue;
    list.push_back({nullptr, f, kFigureRenderQueue, Drawable::SortingLayerIndex(f->sortingLayerName), f->sortingOrder,
                    view.Distance(f->transform().position()), drawables.size() + i});
  }
  std::sort(list.begin(), list.end(), [](const Sorted& a, const Sorted& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.index < b.index;
  });
  for (const Sorted& s : list) {
    if (s.d) s.d->Draw(view);
    else SkeletonDrawing::DrawInWorld(*s.figure, view);
  }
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
    std::vector<SkeletonAnimation*> figures;
    for (SkeletonAnimation* f : World::Get().FindObjectsOfType<SkeletonAnimation>())
      if (f->enabled() && !f->drawsInCanvas() && f->valid()) figures.push_back(f);
    for (Camera* cam : cameras) {
      View view;
      if (View::Make(*cam, RenderDevice::width(), RenderDevice::height(), view))
        DrawCamera(*cam, view, drawables, figures);
    }
    Draw::SetViewport(nullptr);
  }
  if (Screen::HasArea()) {
    Draw::SetViewport(nullptr);
    auto passes = ScreenPasses();
    for (auto& p : passes) p.fn();
    Gui::BeginPass();
    World::Get().ForEachActiveComponent(kHookOnGUI, [](Component& c) { c.OnGUI(); });
    Gui::EndPass();
  }
  if (drawing) DrawDebugLines();
  else DebugLines::lines().clear();
  if (drawing) Draw::SetViewport(nullptr);
}

}  // namespace engine
