// Canvases hold the interface: every object below one with UI graphics is drawn by it, in
// hierarchy order (parents before children, siblings in order), canvases by sortingOrder.
//   ScreenSpaceOverlay: over everything, in screen pixels scaled by the CanvasScaler.
//   WorldSpace: placed in the world by the canvas object's transform (its RectTransform gives the
//     size in canvas units; one canvas unit is one world unit times the object's scale), drawn by
//     every camera after the world's sprites.
//   ScreenSpaceCamera is drawn as an overlay.
// Skeleton figures (SkeletonGraphic) below a canvas are drawn by it in the same order, standing on
// their element's pivot, one skeleton unit per canvas unit times the element's scale.
// Disabling the Canvas component (or its object) hides it and its buttons.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // Screen pixels per canvas unit (from the CanvasScaler; 1 without one).
  float scaleFactor() const;
  bool isRootCanvas() const;
  // Every enabled root canvas on an active object, by sortingOrder then creation.
  static std::vector<Canvas*> Roots();
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280, 720};
  // 0 follows the width, 1 the height, in between a blend (in log space).
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1;  // ConstantPixelSize

  float ScaleFor(int screenWidth, int screenHeight) const;
};

// Fades and locks a part of the interface: alpha multiplies down the hierarchy; a group that is
// not interactable or does not block touches passes that on to everything below it. Whatever ends
// up at alpha 0 takes no touches.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the groups above an object (and on it) allow.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static GroupState Of(const Object& o);
};

}  // namespace engine
