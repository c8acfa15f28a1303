// The buttons of the menu and of the grown-ups' page. When it starts it makes the scene's parental
// gate ("Parent Gate(Clone)"); only the way to the credits and the more-apps store page go through
// it, the plain links open at once. Every handler plays the tap sound after its action.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/grownup/parental_gate.h"

namespace zoravel {

class ButtonEvents : public engine::Component {
 public:
  engine::Handle<ParentalGate> parentalGateScript;

  void Start() override;

  void OnGameButtonClicked();       // "Savana", as designed
  void OnDinosaursButtonClicked();  // "Dinosaurs", as designed
  void OnGalleryButtonClicked();
  void OnHomeButtonClicked();
  void OnParentsClicked();          // the gate, then "Credits"
  void OnMoreAppsButtonClicked();   // the gate, then the maker's other app
  void HandleOpenPebblefinItunes(bool success);
  void OnRateAppButtonClicked();
  void OnSupportButtonClicked();
  void OnThanksButtonClicked();
  void OnPolicyButtonClicked();
  void OnFacebookButtonClicked();
  void OnTwitterButtonClicked();
  void OnMailButtonClicked();
  void OnSiteButtonClicked();

 private:
  void Tap();
};

}  // namespace zoravel
