// A test component that writes down the stacking and underwater messages its object receives,
// with the frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace testing_support {

class StackLog : public engine::Component {
 public:
  struct Line {
    std::string what;  // "A:OnStartStackable", "Finale:OnAllAnimalsStacked(Finale)"
    int frame;
  };
  static std::vector<Line>& Lines();
  static int Count(const std::string& what);
  // The frame of the first such line, or -1.
  static int FrameOf(const std::string& what);

  void OnStartStackable() { Write("OnStartStackable"); }
  void OnStopStackable() { Write("OnStopStackable"); }
  void OnAllAnimalsStacked(engine::Object* o) { Write("OnAllAnimalsStacked(" + (o ? o->name : std::string("none")) + ")"); }
  void OnGoingUnderWater() { Write("OnGoingUnderWater"); }
  void OnLeavingUnderWater() { Write("OnLeavingUnderWater"); }

 private:
  void Write(const std::string& what);
};

}  // namespace testing_support
