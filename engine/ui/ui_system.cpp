// The interface in the frame: touches at the start (order 5, after input), drawing in the render
// phase (screen-space canvases over everything, world-space ones after each camera's world), with
// the skeleton figures of the canvases (SkeletonGraphic) among their graphics.
#include "engine/anim/skeleton_animation.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/skeleton_drawing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Each control's pictures follow its own state alone, so the order between buttons and sliders
// does not matter.
void UpdateVisuals() {
  World::Get().ForEachOfType<Selectable>([](Selectable& s) {
    if (s.enabled()) s.UpdateVisual();
  });
}

// A skeleton figure in a canvas stands with its origin on its element's pivot; one skeleton unit
// is one canvas unit times the element's scale (the object's local scale sizes it).
void DrawFigure(SkeletonGraphic& f, const UiPlacement& at, float alpha, const UiDrawTarget& target) {
  if (!(alpha > 0) || !f.valid()) return;
  std::vector<SkeletonDrawItem> items;
  f.CollectDrawItems(at.toCanvasSpace, items);
  SkeletonDrawing::DrawItems(items, [&](Vec2 p) { return target.ToPixel(p); }, alpha);
}

void DrawScreenCanvases() {
  UpdateVisuals();
  if (!RenderDevice::active()) return;
  UiDrawTarget target;
  target.outputHeight = static_cast<float>(RenderDevice::height());
  EventSystem::ForEachDrawn(
      [&](Graphic& g, const UiPlacement& at, const GroupState& group) {
        if (group.alpha > 0) g.DrawUi(at, group.alpha, target);
      },
      [&](SkeletonGraphic& f, const UiPlacement& at, const GroupState& group) { DrawFigure(f, at, group.alpha, target); },
      false, true);
}

void DrawWorldCanvases(const Camera& cam, const View& view) {
  if (!RenderDevice::active()) return;
  auto culled = [&](const Object& o) {
    const int layer = o.layer;
    return layer >= 0 && layer < 32 && !(static_cast<unsigned>(cam.cullingMask) & (1u << layer));
  };
  auto targetFor = [&](const UiPlacement& at) {
    UiDrawTarget target;
    target.view = &view;
    target.z = at.canvas->transform().position().z;
    return target;
  };
  EventSystem::ForEachDrawn(
      [&](Graphic& g, const UiPlacement& at, const GroupState& group) {
        if (culled(g.object())) return;
        if (group.alpha > 0) g.DrawUi(at, group.alpha, targetFor(at));
      },
      [&](SkeletonGraphic& f, const UiPlacement& at, const GroupState& group) {
        if (!culled(f.object())) DrawFigure(f, at, group.alpha, targetFor(at));
      },
      true, false);
}

class UiSystem : public System {
 public:
  void BeginFrame() override {
    if (Screen::HasArea()) EventSystem::Process();
  }
  void Reset() override { EventSystem::Reset(); }
};
UiSystem g_system;
const bool registered = [] {
  World::Get().AddSystem(&g_system, 5);
  RenderPasses::AddScreenPass(10, DrawScreenCanvases);
  RenderPasses::AddCameraPass(10, DrawWorldCanvases);
  return true;
}();

}  // namespace
}  // namespace engine
