// Markers of the objects a saved picture remembers: positional ones (animals, props) keep their
// place and turn, the non-positional one (the weather controller) keeps the weather.
#pragma once

#include "engine/core/object.h"
#include "game/pictures/game_state.h"

namespace zoravel {

class LoadablePositionalObject : public engine::Component {
 public:
  void Awake() override;
  void SaveIntoGameState(GameState& state);
  // Restores this object from the manager's current snapshot, 0.01 s after it was created.
  void Setup();
};

class LoadableNonPositionalObject : public engine::Component {
 public:
  void Awake() override;
  void SaveIntoGameState(GameState& state);
  void Setup();
};

}  // namespace zoravel
