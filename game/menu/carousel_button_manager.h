// The buttons over the level carousel, one per page: a press shows its page, a press on the page
// already shown starts that page's level. Presses are handled in the frame after the carousel has
// seen the touch end: a press made by a finger that swiped the strip (moved 2 pixels or more) is
// dropped, so a swipe that began on a page never starts or turns anything by itself.
//
// Put it on the carousel's object after its SelectLevel, so that both see the same touch.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/menu/select_level.h"

namespace zoravel {

class CarouselButtonManager : public engine::Component {
 public:
  static constexpr int None = -1;

  engine::Handle<engine::Object> selectLevelObject;
  engine::Handle<SelectLevel> selectLevel;
  // The level each page starts, in page order.
  std::vector<std::string> levels{"Pole", "Dinosaurs"};
  int buttonSelected = None;  // the page whose button was pressed and not handled yet

  void Start() override;
  void Update() override;

  // The first page's button (it starts "Pole") and the second's ("Dinosaurs").
  void OnSavanaButtonClicked() { Press(0); }
  void OnDinosaursButtonClicked() { Press(1); }
  // Any page's button, by its index.
  void OnPageButtonClicked(int page) { Press(page); }
  // The Play sign: starts the level of the page shown.
  void OnPlayButtonClicked();

 private:
  void Press(int page);
  void StartPage(int page);
};

}  // namespace zoravel
