// Touches on the interface. At the start of each frame (after the touches' phases are known) every
// touch that began on a control presses it; when that finger comes up over the same control, it
// clicks. The hit test follows the drawing order: the topmost graphic that is a raycast target,
// on an enabled canvas, under groups that block touches and are not fully transparent (a touch
// goes through what alpha 0 hides, and a press whose control fades out before the finger comes
// up does not click).
#pragma once

#include <functional>

#include "engine/math/vec.h"

namespace engine {

class Object;
class Selectable;
class Graphic;
struct UiPlacement;
struct GroupState;
class Canvas;
class SkeletonGraphic;

class EventSystem {
 public:
  // Whether a screen point (pixels, bottom-left origin) is over an interface element that
  // takes touches.
  static bool IsPointerOverUI(Vec2 screen);
  // Whether the finger's touch began over the interface (false for a finger not down).
  static bool IsPointerOverUI(int fingerId);
  // The object of the topmost graphic under the point, or nullptr.
  static Object* Raycast(Vec2 screen);

  static Selectable* selected();
  static void SetSelected(Selectable* s);

  // Every graphic of every enabled root canvas in drawing order (world canvases first).
  static void ForEachGraphic(const std::function<void(Graphic&, const UiPlacement&, const GroupState&)>& fn,
                             bool includeWorldCanvases = true, bool includeScreenCanvases = true);
  // The same walk for drawing: the graphics and, in their places among them, the skeleton
  // figures drawn by canvases (SkeletonGraphic; they take no touches).
  static void ForEachDrawn(const std::function<void(Graphic&, const UiPlacement&, const GroupState&)>& graphic,
                           const std::function<void(SkeletonGraphic&, const UiPlacement&, const GroupState&)>& figure,
                           bool includeWorldCanvases = true, bool includeScreenCanvases = true);
  // The frame's touch handling (the interface system calls it).
  static void Process();
  static void Reset();
};

}  // namespace engine
