// The photo frame's buttons and flow: the camera button's shot (OK / Cancel), the finale's shot
// (Home / Gallery), the gallery's large view (Play / Cancel), and saving behind the parental gate
// and the storage permission where a scene binds OK to that path.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "game/grownup/parental_gate.h"
#include "game/pictures/screenshot_picture_manager.h"

namespace zoravel {

class PictureMakerManager : public engine::Component {
 public:
  static inline const std::string STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

  engine::Handle<ScreenshotPictureManager> screenshotPictureManager;
  std::function<void()> OnPlayClicked;
  engine::Handle<engine::Button> okButton, galleryButton, cancelButton, homeButton, playButton;
  bool isFinale = false;
  engine::Handle<ParentalGate> parentalGateScript;

  void Start() override;

  void Shoot();
  void Show(std::shared_ptr<engine::Texture> picture);
  void Hide();
  void EnablePlayAndCancelButton();
  void EnableCancelDisableButton();

  void OkDidPress();
  void CancelDidPress();
  void HomeDidPress();
  void GalleryDidPress();
  void PlayDidPress();
  void ShowParentalGate();

  void EnableHomeButton();
  void SavePicture();
  void OnGrantButtonPress();
  void HandlePermissionParentalGate(bool success);

 private:
  static void SetShown(const engine::Handle<engine::Button>& b, bool shown);
  void Tap();
};

// The camera button of a level's command bar: an ordinary picture through "PictureMakerManager".
void TakeLevelPicture();

}  // namespace zoravel
