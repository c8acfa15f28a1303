// The menu's decoration that follows the carousel: each page has its background colour (the
// camera's, and the full-screen backdrop that wears it), the clouds are placed for the screen's
// shape, and the Play sign pulses and settles back at its height on every page change.
//
// On the carousel's object, so that it hears "OnSelectedLevel".
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace zoravel {

class AncillaryObjectsInMainMenu : public engine::Component {
 public:
  std::string level0ColorInHex = "#320030FF";
  std::string level1ColorInHex = "#FF7B03FF";
  // The colours of the pages after the second, in page order.
  std::vector<std::string> moreLevelColorsInHex;
  engine::Color level0Color, level1Color;
  std::vector<engine::Color> moreLevelColors;
  engine::Handle<engine::Camera> mainCamera;
  // A full-screen picture over the camera's background that takes the page colour with it.
  engine::Handle<engine::Image> background;
  engine::Handle<engine::RectTransform> leftCloud, rightCloud;
  std::vector<engine::Handle<engine::RectTransform>> cloudsToShowInIphoneX;
  engine::Handle<engine::RectTransform> play;
  float playOriginalY = 0;  // the Play sign's resting height (its anchored y, canvas units)
  float duration = 0.5f;

  void Start() override;
  void OnSelectedLevel(int level);
  // The background colour of a page (the first page's for a page without one).
  engine::Color ColorOfPage(int level) const;

 private:
  void PlaceClouds();
  void Pulse();
  static engine::Color Parse(const std::string& hex);
};

}  // namespace zoravel
