// A UI slider: a value between a minimum and a maximum.
#pragma once

#include "engine/core/object.h"

namespace engine {

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value() const { return value_; }
  void SetValue(float v) { value_ = v < minValue ? minValue : (v > maxValue ? maxValue : v); }
  // Where the handle sits between the ends, 0 to 1.
  float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f; }

 private:
  friend struct SliderFields;
  float value_ = 0;
};

}  // namespace engine
