/*
 * Keeps an object's situation in a saved scene and puts it back when the scene is opened again.
 * Saving writes an entry into the snapshot under the object's name; 0.01 s after Awake, Setup
 * looks up that same name in the manager's current snapshot. An object must therefore carry the
 * same name at both times, and with no snapshot or no entry it stays as the scene placed it.
 */
#include "game/pictures/loadable_objects.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/common/snapshot_hooks.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

ZV_COMPONENT(LoadablePositionalObject) { t.method("Setup", &LoadablePositionalObject::Setup); }
ZV_COMPONENT(LoadableNonPositionalObject) { t.method("Setup", &LoadableNonPositionalObject::Setup); }

void LoadablePositionalObject::Awake() { Invoke("Setup", 0.01f); }

void LoadablePositionalObject::SaveIntoGameState(GameState& state) {
  // An object still waiting gets no entry from here, so a later Setup has no position of its to
  // apply.
  if (SnapshotHooks::isWaitingOnIsland && SnapshotHooks::isWaitingOnIsland(object())) return;
  ObjectSituation s;
  s.position = transform().position();
  s.rotation = transform().rotation();
  state.positions.Set(object().name, s);
}

void LoadablePositionalObject::Setup() {
  auto& current = GameStateManager::Instance().currentGameState;
  if (!current) return;
  const ObjectSituation* s = current->positions.Find(object().name);
  if (!s) return;
  // The hook is asked first: when it returns true it has dealt with the position, and only the
  // turn is left to set.
  if (SnapshotHooks::parkRestored && SnapshotHooks::parkRestored(object(), s->position)) {
    transform().SetRotation(s->rotation);
    return;
  }
  // Runs before the transform is written, so the saved place and turn have the last word.
  if (SnapshotHooks::removeFromIsland) SnapshotHooks::removeFromIsland(object());
  transform().SetPosition(s->position);
  transform().SetRotation(s->rotation);
}

void LoadableNonPositionalObject::Awake() { Invoke("Setup", 0.01f); }

void LoadableNonPositionalObject::SaveIntoGameState(GameState& state) {
  ObjectSituation s;
  if (SnapshotHooks::currentWeather) s.weatherStatus = SnapshotHooks::currentWeather(object());
  state.positions.Set(object().name, s);
}

void LoadableNonPositionalObject::Setup() {
  auto& current = GameStateManager::Instance().currentGameState;
  if (!current) return;
  const ObjectSituation* s = current->positions.Find(object().name);
  if (!s) return;
  // The number comes from a saved scene, so it is checked before setWeather can receive it.
  if (!IsWeather(s->weatherStatus)) {
    engine::Log::Warn("saved scene: weather ", static_cast<int>(s->weatherStatus), " is not a weather; kept as designed");
    return;
  }
  if (SnapshotHooks::setWeather) SnapshotHooks::setWeather(object(), s->weatherStatus);
}

}  // namespace zoravel
