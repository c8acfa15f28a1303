// Fonts for the game's languages, found through fontconfig: Andika (a face made for beginning
// readers) for Latin and Cyrillic, Noto Sans CJK SC for Chinese and Noto Sans CJK JP for Japanese,
// DejaVu Sans when a face is missing or lacks a letter.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/math/vec.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

struct Fonts {
  // The family that shows this text best for the language ("ja"/"jp", "zh"/"cn", others).
  static std::string FamilyFor(const std::string& utf8, const std::string& language);
  // An open font of that family at a pixel size, or nullptr (logged once) when none is found.
  static TTF_Font* Get(const std::string& family, int pixelSize);
  // The file fontconfig gives for a family ("" if none).
  static std::string FileOf(const std::string& family);
  // The text drawn in white (tint it when drawing), wrapped at wrapWidth pixels when > 0;
  // nullptr for empty text or without fonts.
  static std::shared_ptr<Texture> Render(const std::string& utf8, int pixelSize, const std::string& language,
                                         int wrapWidth = 0);
  // Closes every open font (they open again when next asked for).
  static void Clear();
  // Closes the fonts and the font libraries; done at exit, so the process ends with nothing open.
  static void Shutdown();
};

}  // namespace engine
