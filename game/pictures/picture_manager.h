// One photo frame of the gallery wall: its thumbnail, and the delete mode (a growing cross and a
// wobble) that a tap in trash mode acts on.
#pragma once

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/texture.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace zoravel {

class PictureManager : public engine::Component {
 public:
  enum class State { Normal = 0, Trash = 1 };

  int frameNumber = 0;
  engine::Handle<engine::Image> iPhoneXImage, iPadImage;
  State state = State::Normal;
  engine::Handle<engine::Object> cross;
  engine::Vec3 originalScale{1, 1, 1};
  engine::Tween shakingTween;

  void Start() override;
  // A slot filled while the wall is up (a finale picture saved on the way here) shows its picture.
  void Update() override;

  void LoadImageIfPresent();
  void TrashMode();
  void NormalMode();
  void ResetToNormal();
  // Thumbnails are kept small: ten full-screen pictures would hold a lot of memory on a phone.
  static constexpr int kThumbnailWidth = 480, kThumbnailHeight = 480;

  // A picture file decoded into a new texture; none when it is missing or cannot be decoded.
  static std::shared_ptr<engine::Texture> LoadImage(const std::string& filePath);
  // The same, shrunk to fit the size (aspect kept) when it is larger.
  static std::shared_ptr<engine::Texture> LoadImage(const std::string& filePath, int maxWidth, int maxHeight);
  void StartShaking();
  void ResetCross();

  // The slot key this frame shows.
  std::string key() const;

 private:
  void SetImagesBrightness(float brightness);
  void SetCrossShown(bool shown);
  int seenFills_ = 0;        // the registry's count of filled slots when the thumbnail was loaded
  std::string shownPicture_;  // the picture file the thumbnail was made from

};

}  // namespace zoravel
