/*
 * Reads the page address's parameters one at a time and sets the matching launch options. A
 * scenario's name is first unescaped, then checked and turned into a path, so the path check sees
 * the characters the escapes stand for. When either step gives nothing, the scenario option is
 * emptied.
 */
#include "engine/frontend/page_address.h"

#include <optional>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%2F" and the rest; "+" is a space. Nothing for a broken escape or an escaped NUL.
std::optional<std::string> Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%') {
      // Both digits must lie inside the string, or the escape counts as broken. "%2F" gives 2 * 16
      // + 15 = 47, a slash.
      const int hi = i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
      if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "assets/scenarios/herd.json" as a path below the content root; nothing for a name that leaves it.
std::optional<std::string> ContentPath(const std::string& name) {
  const std::string prefix = "assets/";
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return std::nullopt;
  const std::string rest = name.substr(prefix.size());
  std::istringstream parts(rest);
  for (std::string part; std::getline(parts, part, '/');)
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return std::nullopt;
  // getline gives no empty last part for a trailing slash, so "assets/herd/" passes the loop and
  // has to be refused here.
  if (rest.back() == '/') return std::nullopt;
  return Assets::Path(rest).string();
}

}  // namespace

void ApplyPageAddress(const std::string& query, LaunchOptions& options) {
  std::istringstream params(!query.empty() && query[0] == '?' ? query.substr(1) : query);
  for (std::string param; std::getline(params, param, '&');) {
    const size_t eq = param.find('=');
    // Without a "=", eq is npos and the key is the whole parameter.
    const std::string key = param.substr(0, eq);
    if (key == "frame-times") {
      options.timeFrames = true;
    } else if (key == "scenario") {
      const auto name = Unescape(eq == std::string::npos ? "" : param.substr(eq + 1));
      const auto path = name ? ContentPath(*name) : std::nullopt;
      if (!path) {
        Log::Error("the page asks for the scenario \"", param.substr(eq == std::string::npos ? param.size() : eq + 1),
                   "\", which is not a file of the packed content (assets/...); the game starts as usual");
        // This also drops a scenario set earlier, by a previous parameter or before the call.
        options.scenario.clear();
        continue;
      }
      options.scenario = *path;
    }
  }
}

}  // namespace engine
