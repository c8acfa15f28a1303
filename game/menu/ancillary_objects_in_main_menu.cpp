/*
 * Turns the page number sent by the carousel into a set of tweens. Start parses the hex strings
 * once, paints the first page's colour without a tween and notes the height of the Play sign.
 * After that OnSelectedLevel looks up the page's colour and moves the camera, the backdrop and the
 * sign towards their new values over the same duration. Each handle is checked before use, so a
 * scene may leave out any of these objects.
 */
#include "game/menu/ancillary_objects_in_main_menu.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"
#include "game/app/device.h"
#include "game/common/small_effects.h"

namespace zoravel {

ZV_COMPONENT(AncillaryObjectsInMainMenu) {
  t.field("level0ColorInHex", &AncillaryObjectsInMainMenu::level0ColorInHex);
  t.field("level1ColorInHex", &AncillaryObjectsInMainMenu::level1ColorInHex);
  t.field("moreLevelColorsInHex", &AncillaryObjectsInMainMenu::moreLevelColorsInHex);
  t.field("mainCamera", &AncillaryObjectsInMainMenu::mainCamera);
  t.field("background", &AncillaryObjectsInMainMenu::background);
  t.field("leftCloud", &AncillaryObjectsInMainMenu::leftCloud);
  t.field("rightCloud", &AncillaryObjectsInMainMenu::rightCloud);
  t.field("cloudsToShowInIphoneX", &AncillaryObjectsInMainMenu::cloudsToShowInIphoneX);
  t.field("play", &AncillaryObjectsInMainMenu::play);
  t.field("duration", &AncillaryObjectsInMainMenu::duration);
  t.method("OnSelectedLevel", &AncillaryObjectsInMainMenu::OnSelectedLevel);
}

engine::Color AncillaryObjectsInMainMenu::Parse(const std::string& hex) {
  engine::Color c = engine::Color::white();
  if (!engine::Color::FromHex(hex.c_str(), c)) {
    engine::Log::Warn("AncillaryObjectsInMainMenu: \"" + hex + "\" is no colour; white instead");
    // Set again after a failure, so that the result is white whatever FromHex may have left in c.
    c = engine::Color::white();
  }
  return c;
}

engine::Color AncillaryObjectsInMainMenu::ColorOfPage(int level) const {
  if (level == 1) return level1Color;
  // Page 2 takes entry 0 of the list. With three entries, page 4 takes entry 2 and page 5 falls
  // through to the first page's colour, as do negative numbers. Testing level >= 2 first keeps the
  // subtraction from going below zero before the cast to an unsigned type.
  if (level >= 2 && static_cast<size_t>(level - 2) < moreLevelColors.size())
    return moreLevelColors[static_cast<size_t>(level - 2)];
  return level0Color;
}

void AncillaryObjectsInMainMenu::Start() {
  level0Color = Parse(level0ColorInHex);
  level1Color = Parse(level1ColorInHex);
  // Emptied first, so that another call to Start would not append the same colours twice.
  moreLevelColors.clear();
  for (const std::string& hex : moreLevelColorsInHex) moreLevelColors.push_back(Parse(hex));
  if (engine::Camera* cam = mainCamera.get()) cam->backgroundColor = level0Color;
  if (engine::Image* backdrop = background.get()) backdrop->color = level0Color;
  // Noted before the first Pulse, while the sign still rests at its designed height;
  // OnSelectedLevel brings it back to this value.
  if (engine::RectTransform* sign = play.get()) playOriginalY = sign->anchoredPosition.y;
  PlaceClouds();
  Pulse();
}

void AncillaryObjectsInMainMenu::PlaceClouds() {
  auto place = [](const engine::Handle<engine::RectTransform>& h, engine::Vec2 at) {
    if (engine::RectTransform* r = h.get()) r->anchoredPosition = at;
  };
  // The first test that holds wins. On other screens the left and right clouds keep their designed
  // places, while those listed in cloudsToShowInIphoneX are moved to (-1000, -1000).
  if (Device::IsIphoneX()) {
    place(leftCloud, {410, -190});
    place(rightCloud, {-319, 63});
  } else if (Device::IsIphoneRatio()) {
    place(leftCloud, {186, -186});
    place(rightCloud, {-139, 116});
  } else {
    for (const auto& cloud : cloudsToShowInIphoneX) place(cloud, {-1000, -1000});
  }
}

void AncillaryObjectsInMainMenu::Pulse() {
  engine::RectTransform* sign = play.get();
  if (!sign) return;
  // The sign pulses only if it carries a Whobbling component.
  if (auto* wobble = sign->object().GetComponent<Whobbling>()) wobble->Bounce();
}

void AncillaryObjectsInMainMenu::OnSelectedLevel(int level) {
  const engine::Color color = ColorOfPage(level);
  if (engine::RectTransform* sign = play.get()) {
    engine::Handle<engine::RectTransform> h(sign);
    const float y = playOriginalY;
    engine::Tween::To(
        &sign->object(), [h] { return h ? h->anchoredPosition : engine::Vec2{}; },
        [h](engine::Vec2 v) {
          if (h) h->anchoredPosition = v;
        },
        engine::Vec2{sign->anchoredPosition.x, y}, duration)
        .SetEase(engine::Ease::InOutQuad);
  }
  Pulse();
  if (engine::Camera* cam = mainCamera.get()) {
    // The functions hold the camera by raw pointer, so the tween is bound to the camera it writes
    // to. The backdrop's tween below does the same.
    engine::Tween::To([cam] { return cam->backgroundColor; }, [cam](engine::Color c) { cam->backgroundColor = c; },
                      color, duration)
        .BindTo(cam);
  }
  if (engine::Image* backdrop = background.get()) {
    engine::Tween::To([backdrop] { return backdrop->color; }, [backdrop](engine::Color c) { backdrop->color = c; },
                      color, duration)
        .BindTo(backdrop);
  }
}

}  // namespace zoravel
