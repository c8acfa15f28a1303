// The immediate-mode interface for developer screens, called from components' OnGUI. Rectangles
// are pixels from the screen's top-left corner, y down. A button is clicked when a finger (or the
// mouse) goes down on it and comes up on it; each touch clicks at most one button.
//
//   void Tweaks::OnGUI() {
//     engine::GuiStyle style = engine::Gui::skin().button;
//     style.fontSize = 28;
//     engine::Gui::BeginArea({x, y, 600, 100});
//     if (engine::Gui::LayoutButton("Back Main Menu", style)) ...
//     engine::Gui::EndArea();
//   }
#pragma once

#include <string>

#include "engine/math/vec.h"

namespace engine {

struct GuiStyle {
  int fontSize = 14;
  Color normal{0.93f, 0.95f, 0.98f, 0.95f};
  Color pressed{0.72f, 0.82f, 0.95f, 1};
  Color text{0.12f, 0.14f, 0.22f, 1};
  Color outline{0.12f, 0.14f, 0.22f, 1};
  float radius = 10;
  float padding = 8;
};

struct GuiSkin {
  GuiStyle button;
  GuiStyle label{14, Color::clear(), Color::clear(), Color::white(), Color::clear(), 0, 2};
};

class Gui {
 public:
  static GuiSkin& skin();

  static bool Button(Rect rect, const std::string& label);
  static bool Button(Rect rect, const std::string& label, const GuiStyle& style);
  static void Label(Rect rect, const std::string& text);

  // Areas: layout buttons stack downwards from the area's top-left corner, as wide as the area.
  static void BeginArea(Rect rect);
  static void EndArea();
  static bool LayoutButton(const std::string& label);
  static bool LayoutButton(const std::string& label, const GuiStyle& style);
  // The rectangle the last button was given (tests).
  static Rect lastRect();

  // The render phase brackets every OnGUI call of a frame with these.
  static void BeginPass();
  static void EndPass();
  static void Reset();
};

}  // namespace engine
