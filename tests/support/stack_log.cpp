/*
 * Keeps one log for all StackLog components: Write adds the object's name, the message and the
 * current frame, and Count and FrameOf search the lines for an exact text. Nothing here empties
 * the log, so lines stay for the whole process until a caller clears Lines().
 */
#include "support/stack_log.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace testing_support {

std::vector<StackLog::Line>& StackLog::Lines() {
  static std::vector<Line> lines;
  return lines;
}

int StackLog::Count(const std::string& what) {
  int n = 0;
  for (const Line& l : Lines()) n += l.what == what;
  return n;
}

int StackLog::FrameOf(const std::string& what) {
  for (const Line& l : Lines())
    if (l.what == what) return l.frame;
  return -1;
}

void StackLog::Write(const std::string& what) { Lines().push_back({object().name + ":" + what, engine::Time::frameCount}); }

ZV_COMPONENT(StackLog) {
  t.method("OnStartStackable", &StackLog::OnStartStackable);
  t.method("OnStopStackable", &StackLog::OnStopStackable);
  t.method("OnAllAnimalsStacked", &StackLog::OnAllAnimalsStacked);
  t.method("OnGoingUnderWater", &StackLog::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &StackLog::OnLeavingUnderWater);
}

}  // namespace testing_support
