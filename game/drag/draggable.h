// A carried object that must not be lost off the screen. While a finger holds it, its picture is
// kept inside the main camera's view (the object's position is moved directly, not through
// physics), and after every frame's updates it is classified by how it presses against the view's
// edges. It keeps the global lists of carried, released and border-pressing objects up to date;
// the level camera's followers read them.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace zoravel {

class Draggable : public engine::Component {
 public:
  enum class State { Safe = 0, OnTop = 1, OnBottom = 2, OnRight = 3, OnLeft = 4 };

  // The view that holds the object; the scene's main camera when not set.
  engine::Handle<engine::Camera> mainCamera;
  // Share of the object's size that must stick out for a border state.
  float percentage = 0.25f;
  // An object picked up outside the safe area reports no border state until it has been fully
  // safe once in this drag.
  bool mustReturnToSafe = true;
  State state = State::Safe;
  // Last computed picture centre relative to the camera (camera axes), view and picture boxes.
  engine::Vec3 relativePosition;
  engine::Bounds cameraBounds;
  engine::Bounds objectBounds;
  bool isCrossingHorizontalBorder = false;

  bool isDragged() const { return isDragged_; }
  bool startedInSafe() const { return startedInSafe_; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  // Switched off while carried, it counts as let go: an inactive object never hears the release.
  void OnDisable() override;
  void OnDestroy() override;

  // Drag messages.
  void OnStartDrag();
  void OnStopDrag();

  // The geometry, from the camera's view and the object's renderer now.
  struct Overhang {
    float top = 0, bottom = 0, left = 0, right = 0;
    engine::Vec3 size;
  };
  // False without a camera.
  bool Measure(Overhang& out);
  bool IsSafe();
  bool IsCrossingHorizontalBorder();
  // The state check run after the frame's updates.
  void CheckState();
  // Holds a carried object inside the view.
  void KeepInsideView();

 private:
  engine::Camera* camera();
  engine::Bounds RendererBounds();
  // (left difference, right difference); refreshes the stored boxes and relative position.
  bool HorizontalDifferences(float& left, float& right);
  void SetState(State s);
  void Rest();

  bool isDragged_ = false;
  bool startedInSafe_ = false;
  bool warnedNoRenderer_ = false;
};

}  // namespace zoravel
