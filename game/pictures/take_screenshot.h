// A plain capture of the screen to a fixed file in the data folder ("Tidewagon.png"), without the
// interface of the object "Canvas". Not a gallery picture.
#pragma once

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zoravel {

class TakeScreenshot : public engine::Component {
 public:
  void Capture();
  bool screenshotTook() const { return ScreenshotTook; }

 private:
  engine::Routine CaptureRoutine();
  bool ScreenshotTook = false;
};

}  // namespace zoravel
