// The level carousel: one large picture per level in a horizontal strip, swiped with a finger. The
// selected picture is shown enlarged and the others smaller; a drag longer than swipeThrustHold
// turns one page (already while the finger is down), a shorter one springs back on release. Only
// touches that start in the lower 60 % of the screen move the strip, and nothing moves while the
// parental gate is on screen. The first finger down drives it until it is lifted; other fingers
// meanwhile change nothing.
//
// Paging: the selected page is pageCount - 1 while side is "right" and pageCount while it is
// "left"; the scene starts it at pageCount 1 (the first page). Whenever the selected page changes,
// "OnSelectedLevel" goes to this object with the page's index (0 = the first page; a receiver is
// expected: CarouselEventHandler and AncillaryObjectsInMainMenu).
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace zoravel {

class SelectLevel : public engine::Component {
 public:
  std::vector<engine::Handle<engine::RectTransform>> introImages;  // the page pictures, in order
  engine::Handle<engine::RectTransform> cartoonWindow;             // its width is a page's width
  int pageCount = 1;
  std::string side;
  int swipeThrustHold = 30;             // pixels a drag must exceed to turn a page
  int spaceBetweenProfileImages = 40;   // pixels between two pages
  float wide = 0;
  bool startWelcomeScreen = false;
  bool isDragging = false;              // the last touch moved 2 pixels or more
  float mousePositionStartX = 0, mousePositionEndX = 0;
  float dragAmount = 0;                 // positive: the finger moved right
  float screenPosition = 0;
  float lastScreenPosition = 0;
  float lerpPage = 0;
  float lerpTimer = 0;
  float lerpMultiplier = 3;
  bool canSwipe = false;
  int previouslySelectedPage = 0;

  void Start() override;
  void Update() override;

  // Turns the page by dragAmount (towards the previous page when positive) and announces a change.
  void OnSwipeComplete();
  // One page on (true) or back (false).
  void select(bool selected);
  bool isSelected(int pageSelected) const { return pageSelected == currentSelectedPage(); }
  // The page shown (0 before any page is selected with a starting pageCount of 0).
  int currentSelectedPage() const;
  // Turns page after page until `page` is shown, then announces it once.
  void ShowPage(int page);
  int pages() const { return static_cast<int>(introImages.size()); }
  // Whether the finger that drives the strip (or drove it last) has slid 2 pixels or more since it
  // went down: a button it lifts over was swiped across, not tapped.
  bool touchMoved() const { return touchMoved_; }

 private:
  // The selected page as the paging model has it: -1 when none is.
  int SelectedIndex() const;
  // The page turn of OnSwipeComplete, without the announcement.
  void Turn();
  void Announce();
  float PageStep() const { return wide + static_cast<float>(spaceBetweenProfileImages); }
  void PlacePicture(int i, float x, float y);
  int trackedFinger_ = -1;  // the finger that drives the strip, -1 while none is down
  float pressX_ = 0;
  bool touchMoved_ = false;
};

}  // namespace zoravel
