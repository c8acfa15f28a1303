/*
 * Turns canvas settings into what layout, drawing and touches need: a scale from the screen size,
 * the ordered root canvases, the combined group state of an object, and points converted between
 * canvas and screen. Results are worked out on every call and not kept, so a changed field counts
 * from the next call. Screen-space canvases treat canvas points as screen pixels; only world-space
 * ones go through the main camera.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_space.h"

namespace engine {

ZV_ENUM_NAMES(RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace");
ZV_ENUM_NAMES(ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

ZV_COMPONENT(Canvas) {
  t.field("renderMode", &Canvas::renderMode);
  t.field("sortingOrder", &Canvas::sortingOrder);
}
ZV_COMPONENT(CanvasScaler) {
  t.field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.field("referenceResolution", &CanvasScaler::referenceResolution);
  t.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.field("scaleFactor", &CanvasScaler::scaleFactor);
}
ZV_COMPONENT(CanvasGroup) {
  t.field("alpha", &CanvasGroup::alpha);
  t.field("interactable", &CanvasGroup::interactable);
  t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// The two ratios are blended as logarithms, so doubling one side and halving the other cancel out
// at 0.5. With reference 1280x720, screen 2560x720 and match 0.5, the logs are 1 and 0, the blend
// 0.5 and the scale about 1.41.
float CanvasScaler::ScaleFor(int w, int h) const {
  float s = 1;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) {
    s = scaleFactor;
  } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && w > 0 && h > 0) {
    float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
    float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
    s = std::exp2(Lerp(lw, lh, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
  }
  // A zero, negative, infinite or NaN scale becomes 1, so callers can divide by the result.
  return std::isfinite(s) && s > 1e-4f ? s : 1;
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->ScaleFor(Screen::width, Screen::height);
  return 1;
}

// Does not ask whether the canvas above is enabled: one below a disabled canvas is still no root,
// and stays out of Roots.
bool Canvas::isRootCanvas() const {
  for (const Transform* p = transform().parent(); p; p = p->parent())
    if (p->object().GetComponent<Canvas>()) return false;
  return true;
}

std::vector<Canvas*> Canvas::Roots() {
  std::vector<Canvas*> out;
  for (Canvas* c : World::Get().FindObjectsOfType<Canvas>())
    if (c->enabled() && c->isRootCanvas()) out.push_back(c);
  // Stable, so canvases with equal sortingOrder keep the order the world listed them in.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

GroupState GroupState::Of(const Object& o) {
  GroupState g;
  for (const Object* at = &o; at; at = at->transform().parent() ? &at->transform().parent()->object() : nullptr) {
    bool stop = false;
    // Most objects have no group: the object's own cache of its first one says so cheaply.
    const CanvasGroup* first = at->GetComponent<CanvasGroup>();
    if (!first) continue;
    const auto& list = at->components();
    // Has no end check: it relies on `first` being in this same list.
    auto from = list.begin();
    while (from->get() != first) ++from;
    for (auto it = from; it != list.end(); ++it) {
      const auto& c = *it;
      auto* group = dynamic_cast<const CanvasGroup*>(c.get());
      if (!group || !group->enabled()) continue;
      g.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
      g.interactable = g.interactable && group->interactable;
      g.blocksRaycasts = g.blocksRaycasts && group->blocksRaycasts;
      // Only noted here, so other enabled groups on the same object still count; the break after
      // this loop skips just the ancestors.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) break;
  }
  return g;
}

Vec2 UiSpace::CanvasToScreen(const Canvas& canvas, Vec2 p) {
  if (canvas.renderMode != RenderMode::WorldSpace) return p;
  Camera* cam = Camera::main();
  if (!cam) return p;
  Vec3 s = cam->WorldToScreenPoint({p.x, p.y, canvas.transform().position().z});
  return s.xy();
}

// On false, `out` is left as it was, so callers must check the result before using it.
bool UiSpace::ScreenToCanvas(const Canvas& canvas, Vec2 screen, Vec2& out) {
  if (canvas.renderMode != RenderMode::WorldSpace) {
    out = screen;
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam || !Screen::HasArea()) return false;
  out = cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
  return true;
}

}  // namespace engine
