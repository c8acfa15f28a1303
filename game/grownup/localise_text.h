// Localised words: a LocaliseText names a key, and shortly after it is made it puts that key's value
// in the language in force into what its object shows (a text mesh, a UI text, a UI image's picture,
// or a button's three pictures). The language in force is the device's, mapped onto the languages
// the game knows, unless the main menu forces one. String tables are assets/strings/Localizable_<code>.json:
//   {"infos": [ {"key": "gate_title", "value": "Ask a grown-up"}, ... ]}
// where several languages share a table that has none of its own; the first entry of a key wins.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace zoravel {

class LocaliseText : public engine::Component {
 public:
  enum class LanguageCode : int32_t {
    it = 0, en = 1, es = 2, cat = 3, cn = 4, fr = 5, de = 6, pt = 7, jp = 8, ru = 9, ar = 10, bel = 11, ucr = 12,
    foo = 13,     // a test language: every key reads "Foo!"
    device = 14,  // whatever the device speaks
  };

  // The process's language setting; the main menu's settings overwrite it.
  struct DeviceLocaleSettings {
    LanguageCode languageCode = LanguageCode::device;
    // The language in force, never `device`.
    LanguageCode GetCurrentLanguageCode() const;
    static DeviceLocaleSettings& instance();
  };

  std::string LocalisedTextIdentifier;

  void Awake() override;
  // Looks the key up in the language in force and shows it (runs by itself 0.01 s after creation).
  void UpdateAll();
  void UpdateText(const std::string& text);

  // The key's value in that language's table: "Foo!" for foo, "-" when the key (or the table) is
  // missing.
  static std::string TextForLanguageCode(LanguageCode code, const std::string& identifier);
  // The device language ("it", "zh", "ja", ... or what --lang forced) mapped onto a code.
  static LanguageCode CodeForDeviceLanguage(const std::string& deviceLanguage);
  // The table a code reads ("en" for the English one, ...), "" for foo.
  static std::string TableFor(LanguageCode code);
  // The language name the renderer picks fonts by ("jp" and "cn" have faces of their own).
  static std::string FontLanguageFor(LanguageCode code);
  // Forgets the parsed tables (tests that change the content root).
  static void ClearTables();
};

}  // namespace zoravel
