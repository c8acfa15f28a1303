// The chameleon takes the colour of what it rests against, and the sea's ambience fades out and in
// at long random intervals (never while an animal is under water).
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zoravel {

// Marks an object whose colour a chameleon takes.
class ChamaleonActivator : public engine::Component {
 public:
  std::string color = "green";
};

class ChamaleonChangeColor : public engine::Component {
 public:
  bool colorChanged = false;
  bool ImDragged = false;

  void Update() override;
  void OnStartDrag();
  void OnStopDrag();
  void ResetColor();
};

class RandomFadeInFadeOutEvents : public engine::Component {
 public:
  float fadeWaitMin = 30;
  float fadeWaitMax = 180;
  bool raiseFadeIn = false;

  void Start() override;

 private:
  engine::Routine FadeAfter(float seconds);
};

}  // namespace zoravel
