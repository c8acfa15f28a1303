// A test component that writes down every drag message its object receives.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace testing_support {

class DragLog : public engine::Component {
 public:
  // "Object:Message" for every message any DragLog received, in order.
  static std::vector<std::string>& Lines();
  static int Count(const std::string& line);

  int moving = 0;
  void Write(const std::string& what) { Lines().push_back(object().name + ":" + what); }
  void OnStartDrag() { Write("OnStartDrag"); }
  void OnStartDragWith(engine::Object* o) { Write("OnStartDrag(" + (o ? o->name : std::string("none")) + ")"); }
  void OnStartDragPosition(engine::Vec2) { Write("OnStartDragPosition"); }
  void OnMovingDrag(engine::Vec2) { ++moving; }
  void OnStopDrag() { Write("OnStopDrag"); }
};

}  // namespace testing_support
