/*
 * Times a drag using the displayed text itself as the counter: each frame the text is read back,
 * the frame time is added and the sum is written out again. Starting and stopping both put it back
 * to 0, and only the frames between them count.
 */
#include "game/drag/block_drag_events.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(BlockDragEvents) {
  t.field("dragColor", &BlockDragEvents::dragColor);
  t.field("dragIndicatorRenderer", &BlockDragEvents::dragIndicatorRenderer);
  t.field("dragTimeIndicatorTextMesh", &BlockDragEvents::dragTimeIndicatorTextMesh);
  t.method("OnStartDrag", &BlockDragEvents::OnStartDrag);
  t.method("OnStopDrag", &BlockDragEvents::OnStopDrag);
}

float BlockDragEvents::ParseSeconds(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  if (in.fail() || !std::isfinite(v)) return 0;
  in >> std::ws;
  // Blanks after the number are accepted but nothing else is: "1.25 " reads 1.25, while "1.25s"
  // reads 0.
  if (!in.eof()) return 0;  // trailing junk: not a number
  return static_cast<float>(v);
}

std::string BlockDragEvents::FormatSeconds(float seconds) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // The stream's default precision keeps six significant digits, so 100.01667 becomes "100.017"
  // and the next frame counts on from that rounded value.
  out << seconds;
  return out.str();
}

void BlockDragEvents::SetText(const std::string& text) {
  if (TextMesh* t = dragTimeIndicatorTextMesh.get()) t->text = text;
}

void BlockDragEvents::OnStartDrag() {
  isDragging = true;
  SetText("0");
  if (auto* own = GetComponent<SpriteRenderer>()) originalIndicatorColor = own->color;
  if (SpriteRenderer* r = dragIndicatorRenderer.get()) r->color = dragColor;
}

void BlockDragEvents::Update() {
  if (!isDragging) return;
  TextMesh* t = dragTimeIndicatorTextMesh.get();
  if (!t) return;
  // Text that is not a number counts as 0, so the count restarts from there.
  t->text = FormatSeconds(ParseSeconds(t->text) + Time::deltaTime);
}

void BlockDragEvents::OnStopDrag() {
  isDragging = false;
  SetText("0");
  if (SpriteRenderer* r = dragIndicatorRenderer.get()) r->color = originalIndicatorColor;
}

}  // namespace zoravel
