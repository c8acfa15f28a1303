// Starting a level from the menu: the level always starts as designed, whatever saved scene the
// gallery armed before (the saved scene to restore from is forgotten first).
#pragma once

#include <string>

namespace zoravel {

void StartLevelFromMenu(const std::string& sceneName);

}  // namespace zoravel
