// The screen's shape, for choosing layouts: tablets (4:3, 16:10 and 16:9, so most phones in
// landscape count too), the one iPhone X size, and the 16:9 ratio.
#pragma once

namespace zoravel {

struct Device {
  // Of the current screen.
  static bool IsTablet();
  static bool IsIphoneX();
  static bool IsIphoneRatio();
  // Of a given size in pixels; a size without area is none of them.
  static bool IsTablet(int width, int height);
  static bool IsIphoneX(int width, int height);
  static bool IsIphoneRatio(int width, int height);
};

}  // namespace zoravel
