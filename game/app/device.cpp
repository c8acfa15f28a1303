/*
 * Sorts screen sizes by width divided by height, or by exact pixels for the iPhone X. The
 * overloads without arguments pass in the current screen size, so nothing is cached and a resize
 * shows at the next call.
 */
#include "game/app/device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/screen.h"

namespace zoravel {

namespace {
constexpr float kTabletAspects[] = {4.0f / 3.0f, 1.6f, 16.0f / 9.0f};
}

bool Device::IsTablet(int w, int h) {
  if (w <= 0 || h <= 0) return false;  // a minimised window has no shape
  float aspect = static_cast<float>(w) / static_cast<float>(h);
  // 1024 x 768 gives 1.333 and matches; 2436 x 1125 gives 2.165 and does not. Portrait sizes fall
  // below 1 and never match.
  for (float a : kTabletAspects)
    if (std::fabs(aspect - a) < 0.05f) return true;
  return false;
}

bool Device::IsIphoneX(int w, int h) { return w == 2436 && h == 1125; }

bool Device::IsIphoneRatio(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  const float ratio = 16.0f / 9.0f, aspect = static_cast<float>(w) / static_cast<float>(h);
  // About 0.0000018 here, so 1920 x 1080 passes but 1136 x 640, at 1.775, does not.
  float tolerance = std::max(0.000001f * std::max(std::fabs(aspect), ratio), std::numeric_limits<float>::min() * 8);
  return std::fabs(ratio - aspect) < tolerance;
}

bool Device::IsTablet() { return IsTablet(engine::Screen::width, engine::Screen::height); }
bool Device::IsIphoneX() { return IsIphoneX(engine::Screen::width, engine::Screen::height); }
bool Device::IsIphoneRatio() { return IsIphoneRatio(engine::Screen::width, engine::Screen::height); }

}  // namespace zoravel
