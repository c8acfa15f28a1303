// Taking, showing and saving the level's pictures: hides the level's buttons, captures the screen
// at the end of the frame with the level snapshot of that moment, shows the picture in the photo
// frame with a flash, and hands it to the gallery when saved.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/image/bitmap.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/pictures/flash_bang.h"
#include "game/pictures/game_state.h"

namespace zoravel {

class ScreenshotPictureManager : public engine::Component {
 public:
  struct Constants {
    static inline const std::string fileName = "Zoravel";
    static inline const std::string folderName = "";
    static inline const std::string extension = "jpg";
  };
  // "Zoravel_yy-MM-dd_hh-mm-ss" in local time (hour on the 12-hour clock).
  static std::string ScreenshotFilename();
  static std::string ScreenshotFilenameAt(const std::tm& localTime);

  engine::Handle<engine::Object> pictureCanvas;
  engine::Handle<engine::Image> iPhoneXObject, iPadObject;
  engine::Handle<FlashBang> flashBang;
  engine::Handle<engine::Canvas> ui;
  std::shared_ptr<engine::Texture> currentPicture;
  bool isFinale = false;

  void Start() override;

  void TakePicture();
  void Show(std::shared_ptr<engine::Texture> picture);
  void Hide();
  void HidePreservingPicture();
  // Sends the shown picture to the gallery; once sent it cannot be sent twice. False when nothing
  // was sent: no picture of a shot is shown, or no slot is sure to be free for it.
  bool SaveCurrentPicture(bool finale);
  void ScreenshotTaken(engine::Bitmap&& image);

  // The snapshot taken with the shown picture (none for a picture shown from the gallery).
  const std::shared_ptr<GameState>& shotSnapshot() const { return shotSnapshot_; }

 private:
  void SetUiAlpha(float alpha);
  void Display(std::shared_ptr<engine::Texture> picture);
  std::shared_ptr<GameState> shotSnapshot_;
};

}  // namespace zoravel
