/*
 * Pointer positions become a fraction of the slider's screen width, then a value, and SetValue
 * passes changes on to the pictures and listeners.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

ZV_COMPONENT(Slider) {
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  t.field("fillRect", &Slider::fillRect);
  t.field("handleRect", &Slider::handleRect);
  t.field<bool>("interactable", &Selectable::interactable);
}

void Slider::SetValue(float v) {
  // NaN would slip through the comparisons below and be stored.
  if (!std::isfinite(v)) return;
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = v < lo ? lo : (v > hi ? hi : v);
  if (wholeNumbers) v = std::nearbyint(v);
  // Stopping on an unchanged value also ends the recursion when a listener sets the same value
  // again.
  if (v == value_) return;
  value_ = v;
  UpdateVisual();
  // Iterating over a copy lets a listener add another without invalidating the loop.
  auto copy = listeners_;
  for (auto& fn : copy) fn(value_);
}

void Slider::OnDrag(Vec2 screen) {
  if (!IsInteractable()) return;
  Rect r = GetComponent<RectTransform>() ? GetComponent<RectTransform>()->ScreenRect() : Rect{};
  if (r.width <= 0) return;
  SetNormalizedValue(std::clamp((screen.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::UpdateVisual() {
  float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = t;
  }
  if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

}  // namespace engine
