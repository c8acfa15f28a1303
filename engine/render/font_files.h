// Where a font family's file is: fontconfig's answer on the desktop (font_files_desktop.cpp), the
// fonts packed with the game in the browser (font_files_web.cpp).
#pragma once

#include <optional>
#include <string>

namespace engine {

struct FontFile {
  std::string file;
  int index = 0;  // the face within a collection (.ttc)
};

// The file of exactly that family (regular weight), or nullopt.
std::optional<FontFile> FindFontFile(const std::string& family);
// Lets go of what the look-ups hold.
void CloseFontFinder();

}  // namespace engine
