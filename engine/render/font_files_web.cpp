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

// The fonts the web build packs (from Debian's font packages) and the face of each family in them;
// the build's packing list and this table name the same files.
constexpr std::array<Packed, 4> kPacked{{
    {"Andika", "/fonts/Andika-Regular.ttf", 0},
    {"Noto Sans CJK JP", "/fonts/NotoSansCJK-Regular.ttc", 0},
    {"Noto Sans CJK SC", "/fonts/NotoSansCJK-Regular.ttc", 2},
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
