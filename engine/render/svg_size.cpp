#include "engine/render/svg_size.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// Where the value of `key` starts in the tag (after "key", spaces, '=' or ':', spaces and a quote),
// for every place the key stands as a name of its own; npos when there is none left after `from`.
size_t FindValue(std::string_view tag, std::string_view key, size_t& from) {
  while (true) {
    const size_t at = tag.find(key, from);
    if (at == std::string_view::npos) return at;
    from = at + key.size();
    if (at > 0 && IsNameChar(tag[at - 1])) continue;  // "stroke-width"
    size_t i = at + key.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '=' && tag[i] != ':')) continue;
    ++i;
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '"' || tag[i] == '\'')) ++i;
    return i;
  }
}

// A length in pixels; nothing for a relative unit or what is no number.
std::optional<double> Length(std::string_view tag, size_t at) {
  const std::string text(tag.substr(at, 64));
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v) || v < 0) return std::nullopt;
  const std::string_view unit(end, std::min<size_t>(2, text.c_str() + text.size() - end));
  struct Unit {
    const char* name;
    double pixels;
  };
  static constexpr Unit kUnits[] = {{"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
  for (const Unit& u : kUnits)
    if (unit == u.name) return v * u.pixels;
  if (unit.empty() || (!std::isalpha(static_cast<unsigned char>(unit[0])) && unit[0] != '%')) return v;
  return std::nullopt;  // %, em, ex, or a unit nobody knows
}

// The largest of every value the key takes in the tag; nothing when one of them is unusable,
// `missing` when the key is not there.
std::optional<double> Largest(std::string_view tag, std::string_view key, bool& missing) {
  missing = true;
  double most = 0;
  size_t from = 0;
  for (size_t at = FindValue(tag, key, from); at != std::string_view::npos; at = FindValue(tag, key, from)) {
    missing = false;
    auto v = Length(tag, at);
    if (!v) return std::nullopt;
    most = std::max(most, *v);
  }
  return most;
}

// The viewBox's width and height, or nothing.
std::optional<Vec2> ViewBox(std::string_view tag) {
  size_t from = 0;
  const size_t at = FindValue(tag, "viewBox", from);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string text(tag.substr(at, 128));
  const char* p = text.c_str();
  double v[4];
  for (double& x : v) {
    while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    x = std::strtod(p, &end);
    if (end == p || !std::isfinite(x)) return std::nullopt;
    p = end;
  }
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return Vec2{static_cast<float>(v[2]), static_cast<float>(v[3])};
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// "120" or "120px", more than nothing; anything else is left to the loader.
std::optional<int> WholePixels(std::string_view value) {
  size_t digits = 0;
  int pixels = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && digits < 5)
    pixels = pixels * 10 + (value[digits++] - '0');
  const std::string_view unit = value.substr(digits);
  if (digits == 0 || pixels == 0 || !(unit.empty() || unit == "px")) return std::nullopt;
  return pixels;
}

// More attributes than the loader keeps for one element would hide the last ones from it.
constexpr int kMostPlainAttributes = 32;

}  // namespace

std::optional<Vec2> PlainSvgSize(std::string_view text) {
  const size_t at = text.find("<svg");
  if (at == std::string_view::npos || text.find("<svg", at + 4) != std::string_view::npos) return std::nullopt;
  const size_t end = text.find('>', at);
  // The loader reads the text up to its first NUL.
  if (end == std::string_view::npos || text.substr(0, end).find('\0') != std::string_view::npos) return std::nullopt;
  // Before it, every tag (from a '<' to the next '>', whatever stands between) is a declaration
  // or a comment, and the "<svg" does not stand inside one.
  size_t open = std::string_view::npos;
  for (size_t i = 0; i < at; ++i) {
    if (open == std::string_view::npos && text[i] == '<') {
      open = i + 1;
    } else if (open != std::string_view::npos && text[i] == '>') {
      while (open < i && IsSpace(text[open])) ++open;
      if (open == i || (text[open] != '?' && text[open] != '!')) return std::nullopt;
      open = std::string_view::npos;
    }
  }
  if (open != std::string_view::npos || !IsSpace(text[at + 4])) return std::nullopt;
  // The attributes as the loader splits them: a name up to a space or '=', one character dropped,
  // then the value between the next quote and the same quote again.
  const std::string_view tag = text.substr(at + 5, end - at - 5);
  std::optional<int> width, height;
  int attributes = 0, widths = 0, heights = 0;
  size_t i = 0;
  while (true) {
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] == '/') break;
    const size_t nameStart = i;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=') ++i;
    const std::string_view name = tag.substr(nameStart, i - nameStart);
    if (i < tag.size()) ++i;
    while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
    if (i >= tag.size()) break;
    const char quote = tag[i++];
    const size_t valueStart = i;
    while (i < tag.size() && tag[i] != quote) ++i;
    const std::string_view value = tag.substr(valueStart, i - valueStart);
    if (i < tag.size()) ++i;
    if (++attributes > kMostPlainAttributes) return std::nullopt;
    // The loader stops reading the element at a viewBox it cannot read.
    if (name == "viewBox" && (!widths || !heights)) return std::nullopt;
    if (name == "width") ++widths, width = WholePixels(value);
    if (name == "height") ++heights, height = WholePixels(value);
  }
  if (widths != 1 || heights != 1 || !width || !height) return std::nullopt;
  return Vec2{static_cast<float>(*width), static_cast<float>(*height)};
}

std::optional<Vec2> DeclaredSvgSize(std::string_view text) {
  std::optional<Vec2> size;
  for (size_t at = text.find("<svg"); at != std::string_view::npos; at = text.find("<svg", at + 4)) {
    const size_t after = at + 4;
    if (after < text.size() && IsNameChar(text[after])) continue;  // another element, "<svgx"
    const size_t close = text.find('>', after);
    const std::string_view tag = text.substr(after, close == std::string_view::npos ? std::string_view::npos : close - after);
    bool noWidth = false, noHeight = false;
    auto w = Largest(tag, "width", noWidth);
    auto h = Largest(tag, "height", noHeight);
    if (!w || !h) return std::nullopt;
    if (noWidth || noHeight) {
      auto box = ViewBox(tag);
      if (!box) return std::nullopt;
      if (noWidth) w = box->x;
      if (noHeight) h = box->y;
    }
    const Vec2 here{static_cast<float>(*w), static_cast<float>(*h)};
    size = size ? Vec2{std::max(size->x, here.x), std::max(size->y, here.y)} : here;
  }
  return size;
}

}  // namespace engine
