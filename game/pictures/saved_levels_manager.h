// Reopening a gallery picture as a playable scene: its saved state's meta record and the level it
// names.
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "game/pictures/game_state.h"

namespace zoravel {

class SavedLevelsManager : public engine::Component {
 public:
  // The slot's meta record (and its saved state armed as the one levels restore from), or none for
  // an empty slot or a state file that is missing, broken or has no meta record.
  std::optional<ObjectSituation> MetaSituation(int frameNumber);
  // Loads the level named in the slot's meta record; nothing when there is none or the name is not
  // one of the game's levels.
  void GoToSavedScene(int frameNumber);

  // The levels a saved picture may reopen: the game's levels that this build holds.
  static bool IsKnownLevel(const std::string& name);
};

}  // namespace zoravel
