#include <strings.h>

#include <array>

#include "engine/render/font_files.h"

namespace engine {

namespace {

struct Packed {
  const char* family;
  const char* file;
  int index;
};

// The fonts the web build packs (from Debian's font packages, cut down to the game's letters) and
// the face of each family in them; the build's list of faces (cmake/web.cmake) and this table name
// the same files. The Chinese and Japanese faces come each in a file of its own.
constexpr std::array<Packed, 4> kPacked{{
    {"Andika", "/fonts/Andika-Regular.ttf", 0},
    {"Noto Sans CJK JP", "/fonts/NotoSansCJKjp-Regular.otf", 0},
    {"Noto Sans CJK SC", "/fonts/NotoSansCJKsc-Regular.otf", 0},
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf", 0},
}};

}  // namespace

std::optional<FontFile> FindFontFile(const std::string& family) {
  for (const Packed& p : kPacked)
    if (strcasecmp(p.family, family.c_str()) == 0) return FontFile{p.file, p.index};
  return std::nullopt;
}

void CloseFontFinder() {}

}  // namespace engine
