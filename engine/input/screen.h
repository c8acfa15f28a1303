// The screen the game draws to: size in pixels, safe area, language and platform. The frontend
// (window or headless) keeps these current.
#pragma once

#include <string>

#include "engine/math/vec.h"

namespace engine {

struct Screen {
  static inline int width = 1280;
  static inline int height = 720;
  // The part of the screen not covered by notches or rounded corners, in pixels.
  static inline Rect safeArea{0, 0, 1280, 720};
  static void SetSize(int w, int h) {
    width = w;
    height = h;
    safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
  }
  // Usable for camera maths: a minimised window or a lost surface has no size.
  static bool HasArea() { return width > 0 && height > 0; }
};

struct Platform {
  // The system language as a two-letter code ("en", "ja", ...), or what --lang forced.
  static inline std::string language = "en";
  static inline bool isAndroid = false;
  static inline std::string version = ZORAVEL_VERSION;
};

}  // namespace engine
