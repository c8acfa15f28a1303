// Booleans in the persistent key-value store: an integer entry, 1 is true, anything else false; and
// plain integers (counters).
#pragma once

#include <string>

namespace zoravel {

struct Preferences {
  static bool GetBool(const std::string& key);
  // Stores the value only if the key has no entry yet.
  static void SetDefaultBool(const std::string& key, bool value);
  static void SetBool(const std::string& key, bool value);
  static void Toggle(const std::string& key);
  static std::string GetBoolString(const std::string& key);
  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  // Every write is durable when it returns; said where the game means it.
  static void Save();
};

}  // namespace zoravel
