// The base of interface controls that fingers press (buttons, sliders).
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

class Selectable : public Component {
 public:
  bool interactable = true;

  // Interactable itself, enabled, on an active object, and allowed by the canvas groups above.
  bool IsInteractable() const;
  // A finger went down on it and is still over it.
  bool isPressed() const { return pressed_; }
  // The control last pressed (the event system's selection).
  bool isSelected() const;
  void Select();

  // Called by the event system with screen points.
  virtual void OnPointerDown(Vec2 /*screen*/) {}
  virtual void OnDrag(Vec2 /*screen*/) {}
  virtual void OnPointerUp(Vec2 /*screen*/, bool /*stillOver*/) {}
  // Keeps the pictures in step with the state (normal, pressed, disabled); once per frame.
  virtual void UpdateVisual() {}

 private:
  friend class EventSystem;
  bool pressed_ = false;
};

}  // namespace engine
