// The ten gallery slots, in slot order.
#pragma once

#include <string>
#include <vector>

namespace zoravel {

// Gives the gallery slots their fixed key strings, which can be had as a list in slot order or
// built from a slot number.
struct StorageKeys {
  static inline const std::string picture0 = "picture0Key";
  static inline const std::string picture1 = "picture1Key";
  static inline const std::string picture2 = "picture2Key";
  static inline const std::string picture3 = "picture3Key";
  static inline const std::string picture4 = "picture4Key";
  static inline const std::string picture5 = "picture5Key";
  static inline const std::string picture6 = "picture6Key";
  static inline const std::string picture7 = "picture7Key";
  static inline const std::string picture8 = "picture8Key";
  static inline const std::string picture9 = "picture9Key";

  static std::vector<std::string> keys() {
    return {picture0, picture1, picture2, picture3, picture4, picture5, picture6, picture7, picture8, picture9};
  }
  // Has to spell the keys exactly as the constants do: 3 gives "picture3Key". A number outside 0
  // to 9 still gives a string, but one that keys() does not list.
  static std::string keyForNumber(int number) { return "picture" + std::to_string(number) + "Key"; }
};

}  // namespace zoravel
