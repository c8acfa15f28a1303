/*
 * Asks fontconfig for a family's regular face and accepts the answer only if the matched font
 * really carries that family name. The match is freed before returning, so the caller gets nothing
 * that belongs to fontconfig.
 */
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "engine/render/font_files.h"

namespace engine {

std::optional<FontFile> FindFontFile(const std::string& family) {
  if (!FcInit()) return std::nullopt;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pat) return std::nullopt;
  FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::optional<FontFile> face;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* got = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch) {
      // fontconfig always answers something; only take the family asked for.
      bool same = false;
      // A font can list several family names, so each is compared, ignoring case.
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(got), family.c_str()) == 0) same = true;
      // file points into match, so it is copied into the FontFile's string before match is
      // destroyed.
      if (same) face = FontFile{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return face;
}

void CloseFontFinder() { FcFini(); }

}  // namespace engine
