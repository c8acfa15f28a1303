/*
 * Picks a font family from the text's characters and the language, opens it at a pixel size and
 * renders the text to a texture. File look-ups and open fonts are cached in one shared state,
 * failed ones too, so a miss is not tried again until the cache is cleared. Clear forgets only the
 * open fonts; Shutdown also forgets the files and closes the libraries.
 */
#include "engine/render/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/font_files.h"
#include "engine/input/screen.h"
#include "engine/render/texture.h"

namespace engine {

namespace {



struct State {
  std::map<std::string, std::optional<FontFile>> faces;
  // Keyed by family and clamped pixel size; several keys may hold the same fallback font, and a
  // null entry records a failure.
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  std::set<std::string> warned;
};
State& S() {
  static State s;
  return s;
}

const char* kLatin = "Andika";
const char* kChinese = "Noto Sans CJK SC";
const char* kJapanese = "Noto Sans CJK JP";
const char* kFallback = "DejaVu Sans";

const std::optional<FontFile>& FaceOf(const std::string& family) {
  auto it = S().faces.find(family);
  if (it == S().faces.end()) it = S().faces.emplace(family, FindFontFile(family)).first;
  return it->second;
}

// Reads the next code point of UTF-8 text (a broken byte reads as U+FFFD).
uint32_t Next(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three following bytes.
  // E3 81 82 gives 3, then 0xC1, then 0x3042.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

bool IsKana(uint32_t c) { return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F); }
bool IsHan(uint32_t c) {
  // CJK punctuation and full-width forms count as Han too, so a text of only those still gets a
  // CJK face.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFF65) || (c >= 0xF900 && c <= 0xFAFF);
}

bool IsJapanese(const std::string& l) { return l == "ja" || l == "jp"; }
bool IsChinese(const std::string& l) { return l == "zh" || l == "cn"; }

}  // namespace

std::string Fonts::FamilyFor(const std::string& text, const std::string& language) {
  bool kana = false, han = false;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = Next(text, i);
    kana = kana || IsKana(c);
    han = han || IsHan(c);
  }
  // Kana settles it whatever the language; Han alone is shared, so the language decides.
  if (kana || (han && IsJapanese(language))) return kJapanese;
  if (han || IsChinese(language)) return IsJapanese(language) ? kJapanese : kChinese;
  if (IsJapanese(language)) return kJapanese;
  return kLatin;
}

std::string Fonts::FileOf(const std::string& family) {
  const auto& f = FaceOf(family);
  return f ? f->file : std::string();
}

TTF_Font* Fonts::Get(const std::string& family, int px) {
  px = std::clamp(px, 4, 512);
  auto key = std::make_pair(family, px);
  auto it = S().open.find(key);
  if (it != S().open.end()) return it->second;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
  // Registered once, by the first call to get here. The S() call above has already built the
  // state, so at exit Shutdown runs before that state is destroyed.
  static const bool closedAtExit = std::atexit(Fonts::Shutdown) == 0;
  (void)closedAtExit;
  TTF_Font* font = nullptr;
  const auto& face = FaceOf(family);
  if (face) font = TTF_OpenFontIndex(face->file.c_str(), px, face->index);
  if (!font) {
    if (S().warned.insert(family).second) Log::Warn("font \"", family, "\" not found; using ", kFallback);
    // The fallback family does not call Get again, which ends the recursion when no font opens.
    if (family != kFallback) {
      font = Get(kFallback, px);
      S().open[key] = font;
      return font;
    }
    if (S().warned.insert("none").second) Log::Error("no font at all: text is not drawn");
  }
  S().open[key] = font;
  return font;
}

std::shared_ptr<Texture> Fonts::Render(const std::string& text, int px, const std::string& language, int wrap) {
  if (text.empty()) return nullptr;
  std::string family = FamilyFor(text, language);
  TTF_Font* font = Get(family, px);
  if (!font) return nullptr;
  // A letter the face lacks (Andika has no Greek, say): the fallback face draws the text.
  for (size_t i = 0; i < text.size();) {
    uint32_t c = Next(text, i);
    if (c > 0x20 && c != '\n' && !TTF_GlyphIsProvided32(font, c)) {
      if (TTF_Font* f = Get(kFallback, px); f && TTF_GlyphIsProvided32(f, c)) font = f;
      // Only the first missing letter is looked at; the whole text is drawn in one face.
      break;
    }
  }
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrap))
                            : TTF_RenderUTF8_Blended(font, text.c_str(), white);
  auto img = BitmapFromSurface(s);
  return img ? Texture::FromImage(std::move(*img)) : nullptr;
}

void Fonts::Clear() {
  // A shared fallback font sits under several keys; the set keeps it from being closed twice.
  std::set<TTF_Font*> closed;
  for (auto& [k, f] : S().open)
    if (f && closed.insert(f).second) TTF_CloseFont(f);
  S().open.clear();
}

void Fonts::Shutdown() {
  Clear();
  S().faces.clear();
  while (TTF_WasInit() > 0) TTF_Quit();
  CloseFontFinder();
}

}  // namespace engine
