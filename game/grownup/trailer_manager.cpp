/*
 * Keeps one pop-up moving between two places. Awake takes the window's laid-out position as the
 * shown place, parks the window below it and picks the video clip; Start then decides from the
 * stored count whether to call Show. Show and Hide tween the same window and dark panel, so each
 * kills the other's tweens before starting its own. The flag shown_ holds the latest request and
 * musicSilenced_ tells whether Show put the playlist object to sleep. The callback at the end of
 * Hide's slide reads both before it switches off the canvas, the music and the video.
 */
#include "game/grownup/trailer_manager.h"

#include <climits>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/app/preferences.h"
#include "game/grownup/app_links.h"
#include "game/grownup/localise_text.h"
#include "game/grownup/panel_colour.h"

namespace zoravel {

ZV_COMPONENT(TrailerManager) {
  t.field("window", &TrailerManager::window);
  t.field("darkPanel", &TrailerManager::darkPanel);
  t.field("videoplayerController", &TrailerManager::videoplayerController);
  t.field("videoClipGeneric", &TrailerManager::videoClipGeneric);
  t.field("videoClipChinese", &TrailerManager::videoClipChinese);
  t.field("panelHideColor", &TrailerManager::panelHideColor);
  t.field("panelShowColor", &TrailerManager::panelShowColor);
  t.field("duration", &TrailerManager::duration);
  t.method("FindGate", &TrailerManager::FindGate);
  t.method("Show", &TrailerManager::Show);
  t.method("Hide", &TrailerManager::Hide);
  t.method("OnGotoStore", &TrailerManager::OnGotoStore);
}

bool TrailerManager::IsTrailerToBePresented() {
  const int count = Preferences::GetInt(kPresentedKey);
  const int forced = Preferences::GetInt(kForcedKey);
  // With the forced value at 0 this is true for counts 3, 6, 9 and so on; with any other forced
  // value a count of 0 passes as well, since 0 % 3 is 0. Counts such as 4 or 5 fail either way.
  return (forced != 0 || count >= 3) && count % 3 == 0;
}

engine::VideoPlayer* TrailerManager::Player() const {
  engine::Object* o = videoplayerController.get();
  return o ? o->GetComponent<engine::VideoPlayer>() : nullptr;
}

void TrailerManager::SetCanvasEnabled(bool on) {
  // The pop-up's canvas: the nearest one on this object or above it.
  for (engine::Transform* t = &transform(); t; t = t->parent()) {
    if (auto* canvas = t->object().GetComponent<engine::Canvas>()) {
      canvas->SetEnabled(on);
      return;
    }
  }
}

void TrailerManager::Awake() {
  hideColor_ = PanelColour("trailer", panelHideColor, {0, 0, 0, 0});
  // The alpha of 150 / 255 is the same as the hex 96 that ends the header's default colour string.
  showColor_ = PanelColour("trailer", panelShowColor, {0, 0, 0, 150 / 255.0f});
  if (engine::Image* p = darkPanel.get()) p->color = hideColor_;
  if (engine::RectTransform* w = window.get()) {
    // The designed place must be read before the window is moved. A window laid out at y = 200 is
    // parked at y = -1300, and x stays the same.
    showPosition = w->anchoredPosition;
    w->anchoredPosition = showPosition - engine::Vec2{0, 1500};
    hidePosition = w->anchoredPosition;
  }
  SetCanvasEnabled(true);
  const bool chinese =
      LocaliseText::DeviceLocaleSettings::instance().GetCurrentLanguageCode() == LocaliseText::LanguageCode::cn;
  if (engine::VideoPlayer* player = Player()) player->SetClip(chinese ? videoClipChinese : videoClipGeneric);
  // The gate that FindGate looks for is made in ButtonEvents::Start, which may not have run yet
  // during Awake, so the search waits a moment.
  Invoke("FindGate", 0.1f);
}

void TrailerManager::Start() {
  SetCanvasEnabled(false);
  if (IsTrailerToBePresented()) Show();
  // Raised only after the decision above, so the trailer is judged by the count of earlier starts.
  // At INT_MAX the count stays put, because adding 1 would overflow a signed int.
  const int count = Preferences::GetInt(kPresentedKey);
  Preferences::SetInt(kPresentedKey, count == INT_MAX ? count : count + 1);
  Preferences::Save();
}

void TrailerManager::FindGate() {
  if (engine::Object* manager = engine::World::Get().Find("Parent Gate(Clone)/Manager"))
    parentalGate = manager->GetComponent<ParentalGate>();
}

void TrailerManager::Show() {
  windowTween_.Kill(false);
  panelTween_.Kill(false);
  shown_ = true;
  if (engine::Object* music = engine::World::Get().Find(kPlaylistName)) {
    // The handle is kept so that Hide can wake this same object, and the flag is set only if one
    // was found.
    playlistController = music;
    music->SetActive(false);
    musicSilenced_ = true;
  }
  if (engine::RectTransform* w = window.get()) {
    // The tween's functions hold a handle instead of the raw pointer, so they do nothing once the
    // window is gone.
    engine::Handle<engine::RectTransform> h(w);
    windowTween_ = engine::Tween::To(
                       &w->object(), [h] { return h ? h->anchoredPosition : engine::Vec2{}; },
                       [h](engine::Vec2 v) {
                         if (h) h->anchoredPosition = v;
                       },
                       showPosition, duration)
                       .SetEase(engine::Ease::InOutQuad);
  }
  if (engine::Image* p = darkPanel.get()) {
    engine::Handle<engine::Image> h(p);
    panelTween_ = engine::Tween::To(
        &p->object(), [h] { return h ? h->color : engine::Color{}; },
        [h](engine::Color c) {
          if (h) h->color = c;
        },
        showColor_, duration);
  }
  if (engine::VideoPlayer* player = Player()) player->Play();
  SetCanvasEnabled(true);
}

void TrailerManager::Hide() {
  if (!shown_) return;  // already hidden or sliding away: the music comes back only once
  shown_ = false;
  windowTween_.Kill(false);
  panelTween_.Kill(false);
  if (engine::Image* p = darkPanel.get()) {
    engine::Handle<engine::Image> h(p);
    panelTween_ = engine::Tween::To(
        &p->object(), [h] { return h ? h->color : engine::Color{}; },
        [h](engine::Color c) {
          if (h) h->color = c;
        },
        hideColor_, duration);
  }
  // The slide outlasts this call, so the callback holds a handle to the component and gives up if
  // it has gone. It also gives up if Show was called in the meantime, as the canvas must then stay
  // on and the music quiet.
  engine::Handle<TrailerManager> self(this);
  auto hidden = [self] {
    TrailerManager* m = self.get();
    if (!m || m->shown_) return;
    m->SetCanvasEnabled(false);
    if (m->musicSilenced_) {
      if (engine::Object* music = m->playlistController.get()) music->SetActive(true);
      m->musicSilenced_ = false;
    }
    if (engine::VideoPlayer* player = m->Player()) player->Stop();
  };
  engine::RectTransform* w = window.get();
  // Without a window there is no slide to wait for, so the clean-up runs at once.
  if (!w) {
    hidden();
    return;
  }
  engine::Handle<engine::RectTransform> h(w);
  windowTween_ = engine::Tween::To(
                     &w->object(), [h] { return h ? h->anchoredPosition : engine::Vec2{}; },
                     [h](engine::Vec2 v) {
                       if (h) h->anchoredPosition = v;
                     },
                     hidePosition, duration)
                     .SetEase(engine::Ease::InOutQuad);
  windowTween_.OnComplete(hidden);
}

void TrailerManager::OnGotoStore() {
  if (ParentalGate* gate = parentalGate.get()) {
    // The callback captures nothing, so it still works if this component is gone when the gate
    // answers. The trailer hides below without waiting for that answer, and also when no gate was
    // found.
    gate->Show([](bool success) {
      if (success) AppLinks::OpenFizzcupStore();
    });
  }
  Hide();
}

}  // namespace zoravel
