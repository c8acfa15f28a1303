// A panel of the five weather buttons that a camera button shows and hides: hidden at start, the
// first press shows them, the second keeps them, the third hides them again. It only shows and
// hides them; whatever they do is bound in the scene.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/pictures/take_screenshot.h"

namespace zoravel {

class ButtonsManager : public engine::Component {
 public:
  engine::Handle<engine::Object> rainButton, cloudButton, stormButton, hailButton, snowButton;
  int state = 0;
  engine::Handle<TakeScreenshot> takeScreenshot;

  void Start() override;
  void ButtonCameraDidPress();
  void enableAll();
  void disableAll();
  void takeAPicture() {}

 private:
  void SetAll(bool shown);
};

}  // namespace zoravel
