// A tap on a gallery frame: the large view of its picture (with Play for an ordinary picture), or,
// in delete mode, deleting the picture and its saved scene.
#pragma once

#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "game/pictures/saved_levels_manager.h"

namespace zoravel {

class PictureInGalleryManager : public engine::Component {
 public:
  // Shown in the large view when a picture file is missing or cannot be decoded.
  static inline const std::string kPlaceholderPicture = "art/gallery/placeholder.svg";

  int frameNumber = 0;
  engine::Handle<SavedLevelsManager> savedLevelsManager;

  void Start() override;

  void ShowBigPicture();
  void GotoSavedLevel();
  void DeletePicture();
  std::shared_ptr<engine::Texture> LoadImageForThisFrame();
  // The picture file as a texture, or the placeholder picture.
  static std::shared_ptr<engine::Texture> LoadImage(const std::string& filePath);
};

}  // namespace zoravel
