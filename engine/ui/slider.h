// A UI slider: a value between a minimum and a maximum. A finger on it sets the value from its
// position along the slider; fillRect stretches to the value and handleRect sits at it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;

  float value() const { return value_; }
  void SetValue(float v);
  // Where the handle sits between the ends, 0 to 1.
  float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f; }
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
  void AddValueListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  void OnPointerDown(Vec2 screen) override { OnDrag(screen); }
  void OnDrag(Vec2 screen) override;
  void UpdateVisual() override;

 private:
  friend struct SliderFields;
  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
