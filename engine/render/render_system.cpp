#include "engine/render/render_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/draw.h"
#include "engine/render/draw_queue.h"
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
// The passes in order, and the list that runs: a pass added while the passes run waits for the
// next time they are run. The running list is copied only when a pass has been added since.
template <class F>
struct PassList {
  std::vector<Pass<F>> passes;
  std::shared_ptr<const std::vector<Pass<F>>> running;
  void Add(int order, F fn) {
    passes.push_back({order, std::move(fn)});
    std::stable_sort(passes.begin(), passes.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    running.reset();
  }
  std::shared_ptr<const std::vector<Pass<F>>> ToRun() {
    if (!running) running = std::make_shared<const std::vector<Pass<F>>>(passes);
    return running;
  }
};
PassList<std::function<void(const Camera&, const View&)>>& CameraPasses() {
  static PassList<std::function<void(const Camera&, const View&)>> v;
  return v;
}
PassList<std::function<void()>>& ScreenPasses() {
  static PassList<std::function<void()>> v;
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

// Rows of the view hidden behind opaque rectangles across its whole width.
struct RowSpan {
  float top, bottom;
};
std::vector<RowSpan> CoveredRows(const std::vector<Rect>& opaque, float width, float height) {
  std::vector<RowSpan> rows;
  std::vector<std::pair<float, float>> across;
  const int h = static_cast<int>(height);
  for (int y = 0; y < h; ++y) {
    across.clear();
    for (const Rect& r : opaque)
      if (r.y <= static_cast<float>(y) && r.y + r.height >= static_cast<float>(y + 1)) across.push_back({r.x, r.x + r.width});
    std::sort(across.begin(), across.end());
    float reach = 0;
    for (const auto& [a, b] : across)
      if (a <= reach) reach = std::max(reach, b);
    if (reach < width) continue;
    if (!rows.empty() && rows.back().bottom == static_cast<float>(y)) rows.back().bottom = static_cast<float>(y + 1);
    else rows.push_back({static_cast<float>(y), static_cast<float>(y + 1)});
  }
  return rows;
}

// The rows left to draw once the covered ones are taken out.
std::vector<RowSpan> OpenRows(const std::vector<RowSpan>& covered, float height) {
  std::vector<RowSpan> open;
  float from = 0;
  for (const RowSpan& c : covered) {
    if (c.top > from) open.push_back({from, c.top});
    from = c.bottom;
  }
  if (from < height) open.push_back({from, height});
  return open;
}

// A few of the opaque pictures are enough: the backdrop behind the landscape.
constexpr size_t kMostOccluders = 8;

void DrawCamera(Camera& cam, const View& view, const std::vector<Drawable*>& drawables,
                const std::vector<SkeletonAnimation*>& figures) {
  Rect vp{view.x, view.y, view.width, view.height};
  Draw::SetViewport(&vp);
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
  // Opaque pictures hide what is drawn before them: the rows they cover across the whole view are
  // left out of the background and of everything drawn earlier (the sky behind the hills).
  const Vec2 size = Draw::viewSize();
  struct Occluder {
    size_t at;
    Rect rect;
  };
  std::vector<Occluder> occluders;
  for (size_t i = 0; i < list.size() && occluders.size() < kMostOccluders; ++i) {
    Rect r;
    if (list[i].d && list[i].d->OpaqueRect(view, r)) occluders.push_back({i, r});
  }
  // The rows open for what comes before occluder k: those the occluders from k on leave.
  std::vector<std::vector<RowSpan>> open(occluders.size() + 1);
  {
    std::vector<Rect> later;
    open[occluders.size()] = {{0, size.y}};
    for (size_t k = occluders.size(); k-- > 0;) {
      later.push_back(occluders[k].rect);
      open[k] = OpenRows(CoveredRows(later, size.x, size.y), size.y);
    }
  }
  auto drawOpen = [&](const std::vector<RowSpan>& rows, const auto& draw) {
    if (rows.size() == 1 && rows[0].top <= 0 && rows[0].bottom >= size.y) {
      draw();
      return;
    }
    for (const RowSpan& r : rows) {
      const float span[2] = {r.top, r.bottom};
      Draw::ClipRows(span);
      draw();
    }
    Draw::ClipRows(nullptr);
  };
  const Color background{cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1};
  drawOpen(open[0], [&] { Draw::FullView(background); });
  size_t next = 0;  // the first occluder not yet drawn
  for (size_t i = 0; i < list.size(); ++i) {
    while (next < occluders.size() && occluders[next].at < i) ++next;
    const Sorted& s = list[i];
    auto draw = [&] {
      if (s.d) s.d->Draw(view);
      else SkeletonDrawing::DrawInWorld(*s.figure, view);
    };
    // Occluder `next` is this one or comes later: the rows the ones after this leave open.
    const size_t k = next < occluders.size() && occluders[next].at == i ? next + 1 : next;
    if (k >= occluders.size()) draw();
    else drawOpen(open[k], draw);
  }
  const auto passes = CameraPasses().ToRun();
  for (const auto& p : *passes) p.fn(cam, view);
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
  CameraPasses().Add(order, std::move(pass));
}

void RenderPasses::AddScreenPass(int order, std::function<void()> pass) { ScreenPasses().Add(order, std::move(pass)); }

void RenderPasses::DrawFrame() {
  const bool drawing = RenderDevice::active() && Screen::HasArea();
  if (drawing) {
    RenderDevice::MatchScreenSize();
    DrawQueue::BeginFrame();
    Draw::SetViewport(nullptr);

    std::vector<Camera*> cameras;
    for (Camera* c : World::Get().FindObjectsOfType<Camera>())
      if (c->enabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // A camera over the whole output fills it with its background: no need to clear it first.
    bool covered = false;
    for (Camera* c : cameras) {
      View v;
      covered = covered || (View::Make(*c, RenderDevice::width(), RenderDevice::height(), v) && v.x <= 0 && v.y <= 0 &&
                            v.x + v.width >= static_cast<float>(RenderDevice::width()) &&
                            v.y + v.height >= static_cast<float>(RenderDevice::height()));
    }
    if (!covered) {
      DrawQueue::SetDrawColor({0, 0, 0, 255});
      DrawQueue::Clear();
    }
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
    const auto passes = ScreenPasses().ToRun();
    for (const auto& p : *passes) p.fn();
    Gui::BeginPass();
    World::Get().ForEachActiveComponent(kHookOnGUI, [](Component& c) { c.OnGUI(); });
    Gui::EndPass();
  }
  if (drawing) DrawDebugLines();
  else DebugLines::lines().clear();
  if (drawing) Draw::SetViewport(nullptr);
}

}  // namespace engine
