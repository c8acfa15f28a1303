#include "game/menu/select_level.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/app/global_vars.h"

namespace zoravel {

ZV_COMPONENT(SelectLevel) {
  t.field("introImages", &SelectLevel::introImages);
  t.field("cartoonWindow", &SelectLevel::cartoonWindow);
  t.field("pageCount", &SelectLevel::pageCount);
  t.field("swipeThrustHold", &SelectLevel::swipeThrustHold);
  t.field("spaceBetweenProfileImages", &SelectLevel::spaceBetweenProfileImages);
  t.field("lerpMultiplier", &SelectLevel::lerpMultiplier);
  t.method("OnSwipeComplete", &SelectLevel::OnSwipeComplete);
  t.method("select", &SelectLevel::select);
  t.method("ShowPage", &SelectLevel::ShowPage);
}

namespace {
constexpr float kSnapWindow = 0.333f;
constexpr float kSelectedScale = 1.2f, kOtherScale = 0.7f, kScaleRate = 5;
constexpr float kPressArea = 0.6f;  // of the screen's height, from the bottom

// Canvas units per screen pixel where the carousel is drawn: the strip follows the finger exactly.
float UnitsPerPixel(const engine::Object& o) {
  engine::UiPlacement at = engine::RectTransform::Place(o);
  const float scale = at.canvas ? at.canvas->scaleFactor() : 1.0f;
  return scale > 0 ? 1.0f / scale : 1.0f;
}
}  // namespace

void SelectLevel::Start() {
  if (engine::RectTransform* window = cartoonWindow.get()) wide = window->rect().width;
  for (int i = 1; i < pages(); ++i) PlacePicture(i, static_cast<float>(i) * PageStep(), 0);
  side = "right";
  startWelcomeScreen = true;
  previouslySelectedPage = pageCount == 2 ? 1 : 0;
  if (pages() > 2) previouslySelectedPage = currentSelectedPage();
}

void SelectLevel::PlacePicture(int i, float x, float y) {
  if (engine::RectTransform* picture = introImages[static_cast<size_t>(i)].get()) picture->anchoredPosition = {x, y};
}

int SelectLevel::SelectedIndex() const { return side == "left" ? pageCount : pageCount - 1; }

int SelectLevel::currentSelectedPage() const {
  return std::clamp(SelectedIndex(), 0, std::max(0, pages() - 1));
}

void SelectLevel::Update() {
  if (!startWelcomeScreen) return;
  if (GlobalVars::ParentalGateIsShown) {
    // Stands still; a finger that was driving the strip no longer does when the gate goes.
    trackedFinger_ = -1;
    canSwipe = false;
    return;
  }
  const float dt = engine::Time::deltaTime;

  // The snap: eases the strip onto the target page for a third of a second after each turn.
  lerpTimer += dt;
  if (lerpTimer < kSnapWindow) {
    const float t = std::clamp(lerpTimer * lerpMultiplier, 0.0f, 1.0f);
    const float position = lastScreenPosition + (-lerpPage - lastScreenPosition) * t;
    screenPosition = lastScreenPosition = position;
  }

  // The first finger down drives the strip until it is lifted (the mouse is a finger too).
  const engine::Touch* press = nullptr;
  const engine::Touch* held = nullptr;
  const engine::Touch* lifted = nullptr;
  bool trackedSeen = false;
  for (const engine::Touch& t : engine::Input::touches()) {
    if (t.fingerId == trackedFinger_) trackedSeen = true;
    if (trackedFinger_ < 0 && t.phase == engine::TouchPhase::Began) trackedFinger_ = t.fingerId;
    if (t.fingerId != trackedFinger_) continue;
    trackedSeen = true;
    if (t.phase == engine::TouchPhase::Began) press = &t;
    if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) lifted = &t;
    else held = &t;
  }
  if (!trackedSeen) trackedFinger_ = -1;  // its touch went without an end
  if (press) {
    pressX_ = press->position.x;
    touchMoved_ = false;
    // Only a touch in the lower part of the screen may move the strip; one higher up never does.
    canSwipe = press->position.y < kPressArea * static_cast<float>(engine::Screen::height);
    if (canSwipe) mousePositionStartX = press->position.x;
  }
  for (const engine::Touch* t : {held, lifted})
    if (t && std::fabs(t->position.x - pressX_) >= 2) touchMoved_ = true;
  if (held && canSwipe) {
    mousePositionEndX = held->position.x;
    dragAmount = held->position.x - mousePositionStartX;
    screenPosition = lastScreenPosition + dragAmount * UnitsPerPixel(object());
  }
  if (std::fabs(dragAmount) > static_cast<float>(swipeThrustHold) && canSwipe) {
    canSwipe = false;  // one page per touch
    lastScreenPosition = screenPosition;
    if (SelectedIndex() < pages() - 1 || dragAmount > 0) {
      OnSwipeComplete();
    } else {
      lerpTimer = 0;  // past the last page: spring back
    }
  }
  if (lifted) {
    // A drag that turned no page springs back, one of exactly the threshold too.
    if (std::fabs(dragAmount) <= static_cast<float>(swipeThrustHold)) lerpTimer = 0;
    isDragging = std::fabs(dragAmount) >= 2;
    canSwipe = false;
    trackedFinger_ = -1;
  }

  const int selected = SelectedIndex();
  const float rate = std::clamp(kScaleRate * dt, 0.0f, 1.0f);
  for (int i = 0; i < pages(); ++i) {
    engine::RectTransform* picture = introImages[static_cast<size_t>(i)].get();
    if (!picture) continue;
    picture->anchoredPosition = {screenPosition + static_cast<float>(i) * PageStep(), 0.5f};
    engine::Transform& tr = picture->object().transform();
    const float target = i == selected ? kSelectedScale : kOtherScale;
    const engine::Vec3 s = tr.localScale();
    tr.SetLocalScale(s + (engine::Vec3{target, target, target} - s) * rate);
    if (auto* image = picture->object().GetComponent<engine::Image>()) image->color.a = 1;
  }
}

void SelectLevel::Turn() {
  const float step = PageStep();
  const float threshold = static_cast<float>(swipeThrustHold);
  lastScreenPosition = screenPosition;
  if (dragAmount > 0) {
    if (std::fabs(dragAmount) <= threshold) {
      lerpTimer = 0;
    } else if (pageCount == 0) {
      lerpPage = 0;
      lerpTimer = 0;
    } else {
      if (side == "right") pageCount -= 1;
      side = "left";
      lerpTimer = 0;
      pageCount = std::max(0, pageCount - 1);
      lerpPage = step * static_cast<float>(pageCount);
    }
  } else if (dragAmount < 0) {
    if (std::fabs(dragAmount) <= threshold) {
      lerpTimer = 0;
    } else if (pageCount == pages() || SelectedIndex() >= pages() - 1) {
      lerpTimer = 0;  // already on the last page
    } else {
      if (side == "left") pageCount += 1;
      side = "right";
      lerpTimer = 0;
      lerpPage = step * static_cast<float>(pageCount);
      pageCount += 1;
    }
  }
}

void SelectLevel::Announce() {
  const int s = currentSelectedPage();
  if (s == previouslySelectedPage) return;
  previouslySelectedPage = s;
  object().SendMessage("OnSelectedLevel", s, true);
}

void SelectLevel::OnSwipeComplete() {
  Turn();
  Announce();
}

void SelectLevel::select(bool selected) {
  dragAmount = selected ? -static_cast<float>(swipeThrustHold + 1) : static_cast<float>(swipeThrustHold + 1);
  OnSwipeComplete();
}

void SelectLevel::ShowPage(int page) {
  if (page < 0 || page >= pages()) return;
  for (int guard = 0; guard < 2 * pages() && SelectedIndex() != page; ++guard) {
    const int before = SelectedIndex();
    dragAmount = page > before ? -static_cast<float>(swipeThrustHold + 1) : static_cast<float>(swipeThrustHold + 1);
    Turn();
    if (SelectedIndex() == before) break;
  }
  Announce();
}

}  // namespace zoravel
