#include "engine/ui/slider.h"

#include "engine/core/registry.h"

namespace engine {

ZV_COMPONENT(Slider) {
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
}

}  // namespace engine
