/*
 * Keeps the one list of drag messages that all DragLog components write to, and makes their
 * handlers callable by message name.
 */
#include "support/drag_log.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace testing_support {

std::vector<std::string>& DragLog::Lines() {
  // Lives until the program ends, so lines stay from test to test unless cleared.
  static std::vector<std::string> lines;
  return lines;
}

int DragLog::Count(const std::string& line) {
  return static_cast<int>(std::count(Lines().begin(), Lines().end(), line));
}

ZV_COMPONENT(DragLog) {
  t.method("OnStartDrag", &DragLog::OnStartDrag);
  t.method("OnStartDrag", &DragLog::OnStartDragWith);
  t.method("OnStartDragPosition", &DragLog::OnStartDragPosition);
  t.method("OnMovingDrag", &DragLog::OnMovingDrag);
  t.method("OnStopDrag", &DragLog::OnStopDrag);
}

}  // namespace testing_support
