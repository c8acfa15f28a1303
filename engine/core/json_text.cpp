/*
 * Measures bracket nesting in one pass without recursion, and parses only text that stays within
 * the limit. Either refusal comes back as nullopt with an optional reason.
 */
#include "engine/core/json_text.h"

namespace engine {

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        // A stray closing bracket leaves the count at 0, so "]][[" still measures 2.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, int maxDepth, std::string* why) {
  if (JsonNestingDepth(text, maxDepth) > maxDepth) {
    if (why) *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  // The last argument turns exceptions off: malformed text gives a discarded value.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (why) *why = "not valid JSON";
    return std::nullopt;
  }
  return j;
}

}  // namespace engine
