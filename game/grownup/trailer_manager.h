// The trailer pop-up of the main menu: now and then, when the menu opens, a window slides up over a
// darkened screen and plays a short video of Fizzcup, with a close button and a button to its store
// page (behind the parental gate). The background music is quiet while it plays and comes back
// once the window has slid away. Whether it is due is counted in the key-value store:
// "FizzcupTrailerPresented" counts the menu's starts (it stops counting at its largest value
// instead of wrapping round), and a non-zero "TrailerPresented" makes it due from the first start.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/video/video_player.h"
#include "game/grownup/parental_gate.h"

namespace zoravel {

class TrailerManager : public engine::Component {
 public:
  static inline const std::string kPresentedKey = "FizzcupTrailerPresented";
  static inline const std::string kForcedKey = "TrailerPresented";
  static inline const std::string kPlaylistName = "PlaylistController";

  engine::Handle<engine::RectTransform> window;
  engine::Handle<engine::Image> darkPanel;
  engine::Handle<engine::Object> videoplayerController;
  std::string videoClipGeneric, videoClipChinese;
  std::string panelHideColor = "#00000000";
  std::string panelShowColor = "#00000096";
  // The window's place when shown and when hidden (canvas units: its anchored position).
  engine::Vec2 showPosition, hidePosition;
  float duration = 0.4f;
  engine::Handle<engine::Object> playlistController;
  engine::Handle<ParentalGate> parentalGate;

  void Awake() override;
  void Start() override;

  void FindGate();
  void Show();
  void Hide();
  void OnGotoStore();

  // Due at this start: (stored "TrailerPresented" != 0 or the count >= 3) and the count a multiple
  // of 3, the count read before this start adds to it.
  static bool IsTrailerToBePresented();

  bool isShown() const { return shown_; }

 private:
  void SetCanvasEnabled(bool on);
  engine::VideoPlayer* Player() const;
  engine::Color hideColor_, showColor_;
  engine::Tween windowTween_, panelTween_;
  bool shown_ = false;
  bool musicSilenced_ = false;
};

}  // namespace zoravel
