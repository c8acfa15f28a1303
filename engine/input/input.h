// Touches. Frontends (the window, the scenario player, tests) report raw finger events at any time;
// at the start of each frame they become one Touch per finger with its phase for that frame:
// Began, then Moved (a frame with movement) or Stationary, then Ended or Canceled. A finger that
// goes down and up between two frames still shows Began in one frame and Ended in the next.
// Screen positions are pixels from the bottom-left corner, y up.
#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // This frame's touches, in the order their fingers went down.
  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();
  // Touch input is what the game plays with everywhere (a desktop mouse is one finger).
  static bool touchSupported() { return true; }

  // The mouse as a pointer (button 0 only), mirrored from the finger it drives.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();

  // ---- reporting raw events (frontends, scenarios, tests) ----
  static void FingerDown(int fingerId, Vec2 position);
  static void FingerMove(int fingerId, Vec2 position);
  static void FingerUp(int fingerId, Vec2 position);
  static void FingerCancel(int fingerId);
  // Going to the background or coming back: every finger still down ends (in the next frame).
  static void EndAllFingers();
  // While blocked (a scene fade), new fingers are ignored; fingers already down still end.
  static void SetBlocked(bool blocked);
  // Frontends that map a mouse to a finger use this id.
  static constexpr int kMouseFinger = 0;
  // Fingers currently down (after this frame's phases).
  static int fingersDown();
  // Builds this frame's touches; the input system calls it at the start of each frame.
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
