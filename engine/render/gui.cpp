/*
 * Keeps the touch and layout state behind the buttons, labels and areas, and draws them as they
 * are called. BeginPass copies the frame's touches into GUI coordinates, the calls in between read
 * them, and EndPass forgets the fingers that have lifted. A click joins the start noted when the
 * finger went down with the end noted in this pass. Without an active renderer the drawing is
 * skipped, but clicks still work.
 */
#include "engine/render/gui.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/draw.h"
#include "engine/render/fonts.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

struct LabelTexture {
  std::shared_ptr<Texture> texture;
  int lastFrame = 0;
};

struct State {
  GuiSkin skin;
  std::map<int, Vec2> began;  // finger -> where it went down (GUI coordinates)
  std::map<int, Vec2> current;
  std::vector<std::pair<int, Vec2>> ended;  // this frame
  // Fingers whose release has already clicked a button in this pass.
  std::set<int> consumed;
  std::vector<Rect> areas;
  // Runs parallel to areas: the height already used in each open area.
  std::vector<float> cursor;
  Rect last;
  int lastOutsideFrame = -1;
  std::map<std::pair<std::string, int>, LabelTexture> labels;
};
State& S() {
  static State s;
  return s;
}

// Touch positions count y from the bottom: on a screen 600 high, y 500 becomes 100.
Vec2 ToGui(Vec2 screen) { return {screen.x, static_cast<float>(Screen::height) - screen.y}; }
// The right and bottom edges are outside, so rectangles that merely touch share no point.
bool Inside(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

Texture* LabelFor(const std::string& text, int px) {
  if (!RenderDevice::active() || text.empty()) return nullptr;
  auto& e = S().labels[{text, px}];
  // A failed render leaves the texture null and is tried again on the next call.
  if (!e.texture) e.texture = Fonts::Render(text, px, Platform::language);
  e.lastFrame = Time::frameCount;
  return e.texture.get();
}

void DrawText(Rect r, const std::string& text, const GuiStyle& style, bool centred) {
  Texture* t = LabelFor(text, style.fontSize);
  if (!t) return;
  float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  float x = centred ? r.x + (r.width - w) / 2 : r.x + style.padding;
  float y = r.y + (r.height - h) / 2;
  // Bottom-left, bottom-right, top-right, top-left, with y down.
  Vec2 c[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
  Draw::Quad(t, c, style.text);
}

}  // namespace

GuiSkin& Gui::skin() { return S().skin; }

void Gui::BeginPass() {
  State& s = S();
  s.ended.clear();
  s.consumed.clear();
  s.areas.clear();
  s.cursor.clear();
  for (const Touch& t : Input::touches()) {
    Vec2 p = ToGui(t.position);
    if (t.phase == TouchPhase::Began) s.began[t.fingerId] = p;
    s.current[t.fingerId] = p;
    if (t.phase == TouchPhase::Ended) s.ended.push_back({t.fingerId, p});
  }
}

void Gui::EndPass() {
  State& s = S();
  // Left until now because Button needs the start point of a finger that lifted in this pass; a
  // cancelled finger is dropped here without having clicked.
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      s.began.erase(t.fingerId);
      s.current.erase(t.fingerId);
    }
  // Labels not drawn for two seconds are let go.
  for (auto it = s.labels.begin(); it != s.labels.end();)
    it = Time::frameCount - it->second.lastFrame > 120 ? s.labels.erase(it) : std::next(it);
}

void Gui::Reset() { S() = State{}; }

bool Gui::Button(Rect r, const std::string& label) { return Button(r, label, S().skin.button); }

bool Gui::Button(Rect r, const std::string& label, const GuiStyle& style) {
  State& s = S();
  s.last = r;
  bool held = false, clicked = false;
  // The button looks pressed only if a finger that went down inside it is still inside.
  for (auto& [id, start] : s.began) {
    auto cur = s.current.find(id);
    if (Inside(r, start) && cur != s.current.end() && Inside(r, cur->second)) held = true;
  }
  for (auto& [id, at] : s.ended) {
    auto start = s.began.find(id);
    if (start != s.began.end() && Inside(r, start->second) && Inside(r, at) && !s.consumed.count(id)) {
      s.consumed.insert(id);
      clicked = true;
    }
  }
  if (RenderDevice::active()) {
    Draw::RoundedRect(r, style.radius, held ? style.pressed : style.normal, style.outline, 2);
    DrawText(r, label, style, true);
  }
  return clicked;
}

void Gui::Label(Rect r, const std::string& text) {
  if (RenderDevice::active()) DrawText(r, text, S().skin.label, false);
}

void Gui::BeginArea(Rect r) {
  S().areas.push_back(r);
  S().cursor.push_back(0);
}

void Gui::EndArea() {
  if (!S().areas.empty()) {
    S().areas.pop_back();
    S().cursor.pop_back();
  }
}

bool Gui::LayoutButton(const std::string& label) { return LayoutButton(label, S().skin.button); }

bool Gui::LayoutButton(const std::string& label, const GuiStyle& style) {
  State& s = S();
  // Outside any area the whole screen serves as one.
  Rect area = s.areas.empty() ? Rect{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)}
                              : s.areas.back();
  static float outside = 0;  // buttons laid out outside any area stack from the screen's top
  if (s.areas.empty() && Time::frameCount != s.lastOutsideFrame) outside = 0, s.lastOutsideFrame = Time::frameCount;
  // A reference, so the advance below carries over to the next button.
  float& y = s.cursor.empty() ? outside : s.cursor.back();
  // A font size of 28 with padding 8 gives 28 * 1.3 + 16 = 52.4, so the next button starts 56.4
  // lower.
  float h = static_cast<float>(style.fontSize) * 1.3f + 2 * style.padding;
  Rect r{area.x, area.y + y, area.width, h};
  y += h + 4;
  return Button(r, label, style);
}

Rect Gui::lastRect() { return S().last; }

}  // namespace engine
