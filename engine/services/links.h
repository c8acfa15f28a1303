// Opening a page, a store page or a mail outside the game: the system's browser, store or mail
// program takes over. Every request is recorded; a headless run and the tests only record, so
// nothing ever leaves the machine from them.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Links {
 public:
  // Asks the system to open the link (false, logged, when it cannot); only records it while
  // recordOnly is set.
  static bool Open(const std::string& url);
  // Every link asked for since the start (or since Clear), in order.
  static const std::vector<std::string>& requested();
  static void Clear();
  // Set by the headless frontend and the tests.
  static inline bool recordOnly = false;

  // "a b&c" as it may stand in a mail link's subject: everything but unreserved characters
  // percent-encoded (RFC 3986).
  static std::string PercentEncode(const std::string& text);
};

}  // namespace engine
