// The interface in the frame: touches at the start (order 5, after input), drawing in the render
// phase (screen-space canvases over everything, world-space ones after each camera's world).
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

void UpdateVisuals() {
  for (Selectable* s : World::Get().FindObjectsOfType<Selectable>())
    if (s->enabled()) s->UpdateVisual();
}

void DrawScreenCanvases() {
  UpdateVisuals();
  if (!RenderDevice::active()) return;
  UiDrawTarget target;
  target.outputHeight = static_cast<float>(RenderDevice::height());
  EventSystem::ForEachGraphic(
      [&](Graphic& g, const UiPlacement& at, const GroupState& group) {
        if (group.alpha > 0) g.DrawUi(at, group.alpha, target);
      },
      false, true);
}

void DrawWorldCanvases(const Camera& cam, const View& view) {
  if (!RenderDevice::active()) return;
  EventSystem::ForEachGraphic(
      [&](Graphic& g, const UiPlacement& at, const GroupState& group) {
        const int layer = g.object().layer;
        if (layer >= 0 && layer < 32 && !(static_cast<unsigned>(cam.cullingMask) & (1u << layer))) return;
        UiDrawTarget target;
        target.view = &view;
        target.z = at.canvas->transform().position().z;
        if (group.alpha > 0) g.DrawUi(at, group.alpha, target);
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
