// The menu's language setting: when the menu starts, a language other than `device` is forced on
// every localised text from then on.
#pragma once

#include "engine/core/object.h"
#include "game/grownup/localise_text.h"

namespace zoravel {

class MainMenuSettings : public engine::Component {
 public:
  LocaliseText::LanguageCode languageCode = LocaliseText::LanguageCode::device;
  void Start() override;
};

}  // namespace zoravel
