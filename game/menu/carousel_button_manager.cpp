/*
 * Separates hearing a press from acting on it. Page buttons only store their index in
 * buttonSelected, and Update later asks the SelectLevel whether the touch was a drag and whether
 * that page is already shown. The Play sign does not wait and starts the current page's level
 * directly.
 */
#include "game/menu/carousel_button_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/common/sound_events.h"
#include "game/menu/level_start.h"

namespace zoravel {

ZV_COMPONENT(CarouselButtonManager) {
  t.field("selectLevelObject", &CarouselButtonManager::selectLevelObject);
  t.field("levels", &CarouselButtonManager::levels);
  t.method("OnSavanaButtonClicked", &CarouselButtonManager::OnSavanaButtonClicked);
  t.method("OnDinosaursButtonClicked", &CarouselButtonManager::OnDinosaursButtonClicked);
  t.method("OnPageButtonClicked", &CarouselButtonManager::OnPageButtonClicked);
  t.method("OnPlayButtonClicked", &CarouselButtonManager::OnPlayButtonClicked);
}

void CarouselButtonManager::Start() {
  if (engine::Object* o = selectLevelObject.get()) selectLevel = o->GetComponent<SelectLevel>();
  if (!selectLevel) engine::Log::Warn("CarouselButtonManager: no SelectLevel on its carousel object");
}

void CarouselButtonManager::Press(int page) {
  // Holds one press only: a second one before the next Update replaces the first.
  buttonSelected = page;
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
}

void CarouselButtonManager::StartPage(int page) {
  // The herd's page has no level of its own: its animals start theirs.
  if (page < 0 || page >= static_cast<int>(levels.size()) || levels[static_cast<size_t>(page)].empty()) return;
  StartLevelFromMenu(levels[static_cast<size_t>(page)]);
}

void CarouselButtonManager::OnPlayButtonClicked() {
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  if (SelectLevel* carousel = selectLevel.get()) StartPage(carousel->currentSelectedPage());
}

void CarouselButtonManager::Update() {
  SelectLevel* carousel = selectLevel.get();
  if (buttonSelected == None || !carousel) return;
  const int page = buttonSelected;
  // Cleared before the drag test, so a press made by a swipe is forgotten instead of being acted
  // on when the drag ends.
  buttonSelected = None;
  if (carousel->isDragging) return;  // the finger swiped: not a press
  if (carousel->isSelected(page)) {
    StartPage(page);
  } else {
    carousel->ShowPage(page);
  }
}

}  // namespace zoravel
