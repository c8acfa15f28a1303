// The gallery's own buttons: Home, and the trash button that switches every filled frame into and
// out of delete mode.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace zoravel {

class GalleryButtonsManager : public engine::Component {
 public:
  enum class State { Normal = 0, Trash = 1, Transition = 2 };

  State state = State::Normal;
  engine::Handle<engine::Object> button;  // the trash button, remembered on each press

  void OnHomeButtonClicked();
  void OnTrashButtonClicked(engine::Object* pressed);
  // Every frame into delete mode without a press (a full gallery on arrival).
  void ResetToTrashMode();
  void GoToTrashMode();
  void GoToNormalMode();
};

// Opens a full gallery straight in delete mode, 0.1 s after the scene starts.
class GallerySceneLoadingManager : public engine::Component {
 public:
  void Start() override;
  void GoInTrashModeIfNeeded();
};

}  // namespace zoravel
