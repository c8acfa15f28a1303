/*
 * Notes every requested link first, then either stops there or hands it to SDL, so the record also
 * holds links the system failed to open. Open passes the text on as given; callers encode the
 * parts beforehand.
 */
#include "engine/services/links.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

namespace {
std::vector<std::string>& Requested() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

bool Links::Open(const std::string& url) {
  Requested().push_back(url);
  if (recordOnly) {
    Log::Info("link asked for (not opened in this run): ", url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warn("the system could not open ", url, " (", SDL_GetError(), ")");
    return false;
  }
  Log::Info("link opened: ", url);
  return true;
}

const std::vector<std::string>& Links::requested() { return Requested(); }

void Links::Clear() { Requested().clear(); }

std::string Links::PercentEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Bytes are taken unsigned so that c >> 4 stays within 0 to 15 for non-ASCII text: a space
  // (0x20) becomes %20.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
