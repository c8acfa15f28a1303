// The developer screen: writes the flags' defaults when it starts and shows one toggle per flag.
// TweakDefaults does only the first half, in the boot scene, so the defaults exist before the
// main menu first shows (the menu hides its gallery button while "Gallery" reads false).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace zoravel {

class Tweaks : public engine::Component {
 public:
  // Key and default, in screen order.
  std::vector<std::pair<std::string, bool>> booleanFlags;

  void Start() override;
  // Draws the screen: "Back Main Menu", then one toggle per flag labelled "key: value".
  void OnGUI() override;
  // Fills booleanFlags and stores each default that has no value yet.
  void WriteDefaults();
  // Stores each flag's default where the flag has no value yet (never overwrites).
  static void StoreDefaults();
  // The label of a flag's toggle, e.g. "Gallery: true".
  static std::string ButtonLabel(const std::string& key);
  // What the screen's buttons do.
  void OnBackMainMenu();
  void OnToggle(const std::string& key);
};

class TweakDefaults : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace zoravel
