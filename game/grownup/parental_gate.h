// The parental gate: a panel slides up over a darkened screen and asks for the sum of two small
// numbers on a keypad. A right sum lets the guarded action happen (a scene change or a callback);
// a wrong one shakes the panel and closes it after a second; cancel closes it at once.
//
// Once an answer is judged wrong, the keys are ignored until the gate has closed, and the keypad
// rests (ParentalGateWait): greyed, with a ring of dots that slowly fills and the time left in its
// middle, for longer after each wrong answer in a row; a tap on a resting key starts the rest over.
// So random taps almost never get through, and a grown-up who slipped sees to wait a moment. The
// rest goes on while the gate is closed and across scenes; the next Show draws new numbers and
// shows the rest that is left. The gate answers once per opening:
// from the moment it starts closing (a right sum, cancel, or the close after a wrong one) no key
// counts until it is shown again, so a second right digit during the closing slide cannot change
// scene or call back twice.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace zoravel {

using ParentalGateSuccessDelegate = std::function<void(bool success)>;

class ParentalGate : public engine::Component {
 public:
  engine::Handle<engine::Object> textObject;
  engine::Handle<engine::AudioSource> audioSource;
  std::string openGateClip, closeGateClip;
  engine::Handle<engine::RectTransform> window;
  engine::Handle<engine::Image> darkPanel;
  engine::Handle<engine::Text> textCalculation;
  std::optional<std::string> NextScene;
  ParentalGateSuccessDelegate callbackOnSuccess;
  int first = 0, second = 0;
  std::vector<int> inserted;
  // The window's place when open and when closed (canvas units: its anchored position).
  engine::Vec2 showPosition, hidePosition;
  float duration = 0.4f;
  std::string panelHideColor = "#00000000";
  std::string panelShowColor = "#00000096";
  // The keypad's keys (digits and backspace) under one group, greyed to this alpha while resting.
  engine::Handle<engine::CanvasGroup> keypad;
  float restKeypadAlpha = 0.3f;
  // Shown while the keypad rests: the ring, its dots (filled one after the other, in order, as the
  // rest goes by) and the time left ("0:03").
  engine::Handle<engine::Object> restRing;
  std::vector<engine::Handle<engine::Image>> restDots;
  engine::Handle<engine::Text> restTime;
  std::string restDotColor = "#eadfcb";
  std::string restDotFilledColor = "#7cc4f5";

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Show(const std::string& nextScene);
  void Show(ParentalGateSuccessDelegate onSuccess);
  void Hide();

  void On0Clicked() { Digit(0); }
  void On1Clicked() { Digit(1); }
  void On2Clicked() { Digit(2); }
  void On3Clicked() { Digit(3); }
  void On4Clicked() { Digit(4); }
  void On5Clicked() { Digit(5); }
  void On6Clicked() { Digit(6); }
  void On7Clicked() { Digit(7); }
  void On8Clicked() { Digit(8); }
  void On9Clicked() { Digit(9); }
  void OnBackspaceClicked();
  void OnCancelClicked();

  bool isOpen() const { return open_; }
  // The keypad rests after wrong answers (see ParentalGateWait).
  bool isResting() const;
  // The question as shown: "{0} + {1} = ?" or "{0} + {1} = {2}".
  std::string QuestionText() const;

 private:
  void StartParentalGate();
  void Digit(int d);
  // Whether a key pressed now may change the entry; a press on the resting keypad starts its rest over.
  bool KeyAnswers();
  // The keypad and the ring as the rest stands now.
  void ShowRest();
  void UpdateUI();
  void TheSumIsRight();
  void Play(const std::string& clip);
  void SetCanvasEnabled(bool on);
  void KillGateTweens();
  // The window's slide (then `done`) and the dimmer's fade, over `duration`.
  void SlideWindowTo(engine::Vec2 to, std::function<void()> done = nullptr);
  void DimTo(engine::Color to);
  engine::Object* ShakePanel() const;

  engine::Color hideColor_, showColor_, dotColor_, dotFilledColor_;
  bool open_ = false;       // between Show and the end of the closing slide
  bool settingFlag_ = false;  // this gate set GlobalVars::ParentalGateIsShown
  bool judgedWrong_ = false;
  bool closing_ = false;    // Hide has started the closing slide
  engine::Tween windowTween_, panelTween_;
};

}  // namespace zoravel
