/*
 * Reads and writes settings straight through the one shared store, with no cache of its own. Only
 * an exact 1 reads as true, so a missing key is false.
 */
#include "game/app/preferences.h"

#include "engine/storage/key_value_store.h"

namespace zoravel {

namespace {
engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }
}

bool Preferences::GetBool(const std::string& key) { return Store().GetInt(key, 0) == 1; }

void Preferences::SetDefaultBool(const std::string& key, bool value) {
  // A stored 0 counts as an entry, so a saved false survives a default of true.
  if (!Store().HasKey(key)) Store().SetInt(key, value ? 1 : 0);
}

void Preferences::SetBool(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

// A missing key or a stray 2 reads as false, so toggling writes 1.
void Preferences::Toggle(const std::string& key) { Store().SetInt(key, GetBool(key) ? 0 : 1); }

std::string Preferences::GetBoolString(const std::string& key) { return GetBool(key) ? "true" : "false"; }

int Preferences::GetInt(const std::string& key, int def) { return Store().GetInt(key, def); }

void Preferences::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }

void Preferences::Save() { Store().Save(); }

}  // namespace zoravel
