// The gallery's own buttons: Home, and the trash button that switches every filled frame into and
// out of delete mode.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace zoravel {

class GalleryButtonsManager : public engine::Component {
 public:
  enum class State { Normal = 0, Trash = 1, Transition = 2 };

  State state = State::Normal;
  engine::Handle<engine::Object> button;  // the trash button, remembered on each press
  // The trash button's look while it is selected (delete mode chosen by the child); "" for none.
  std::string selectedSprite;

  void LateUpdate() override;

  void OnHomeButtonClicked();
  void OnTrashButtonClicked(engine::Object* pressed);
  // Every frame into delete mode without a press (a full gallery on arrival).
  void ResetToTrashMode();
  void GoToTrashMode();
  void GoToNormalMode();
  // The trash button shows its selected look (from a press into delete mode until the press out).
  bool trashHighlighted() const { return highlighted_; }

 private:
  bool highlighted_ = false;
};

// Opens a full gallery straight in delete mode, 0.1 s after the scene starts.
class GallerySceneLoadingManager : public engine::Component {
 public:
  void Start() override;
  void GoInTrashModeIfNeeded();
};

}  // namespace zoravel
