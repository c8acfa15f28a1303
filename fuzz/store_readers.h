// What the game reads from the key-value store, asked all at once: every gallery slot's picture
// and saved scene (with its meta record), where the next picture would go, and the developer
// flags. Shared by the store targets.
#pragma once

#include "game/app/preferences.h"
#include "game/app/tweak_list.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/storage_keys.h"

namespace fuzzing {

inline void AskTheStoreEverything() {
  auto& storage = zoravel::GameStorage::Instance();
  for (const auto& key : zoravel::StorageKeys::keys()) {
    (void)storage.getAPicture(key);
    (void)storage.gameStatePathAtKey(key);
    (void)storage.thereIsAPicture(key);
    (void)storage.MetaSituation(key);
    (void)storage.isFinaleFor(key);
  }
  (void)storage.firstFreeKey(false);
  (void)storage.firstFreeKey(true);
  (void)storage.IsFull();
  for (const auto& [key, value] : zoravel::TweakList::Defaults()) {
    (void)zoravel::Preferences::GetBool(key);
    (void)zoravel::Preferences::GetBoolString(key);
  }
}

}  // namespace fuzzing
