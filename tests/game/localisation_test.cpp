// Localised words: the device language mapped onto the game's tables with their fallbacks, a forced
// language, the test language, lookups in a table (first entry wins, missing keys, broken tables),
// what a text, an image and a button do with a value, and the shipped tables themselves: every key
// the scenes name in every table, and a glyph for every letter in the font its language uses.
#include <gtest/gtest.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "engine/render/fonts.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/screen_adaptation.h"
#include "game/grownup/localise_text.h"
#include "support/world_fixture.h"

using zoravel::LocaliseText;
using Code = LocaliseText::LanguageCode;

namespace {

// A device language string becomes a language code, the code names a table, and a key is looked up
// in that table. The first four tests follow this path through LocaliseText, from the mapping to
// the components that show a value, and the fourth puts its own small tables in place of the
// shipped ones. The last two open the shipped JSON files directly. The platform language, the
// forced code and the asset root are shared settings, so a test sets the ones it depends on before
// it looks anything up.
class LocalisationTest : public testing_support::WorldTest {
 protected:
  LocalisationTest() : WorldTest(testing_support::GameAssets()) {}
  // This is a reference to the one shared instance: assigning languageCode through it forces the
  // language for the lookups that components make as well.
  static LocaliseText::DeviceLocaleSettings& Settings() { return LocaliseText::DeviceLocaleSettings::instance(); }
};

TEST_F(LocalisationTest, TheDeviceLanguagePicksATableWithItsFallbacks) {
  struct Case {
    const char* device;
    Code code;
    const char* table;
  };
  // Fallbacks happen at two steps. "ko" and the empty string already become the code en, while
  // "ca" keeps its own code, cat, and only then shares the es table. A region after a hyphen or an
  // underscore is ignored, and the table names "jp" and "cn" are accepted beside "ja" and "zh".
  const Case cases[] = {
      {"it", Code::it, "it"},   {"en", Code::en, "en"},   {"es", Code::es, "es"},   {"ca", Code::cat, "es"},
      {"zh", Code::cn, "cn"},   {"zh-TW", Code::cn, "cn"}, {"fr", Code::fr, "fr"},  {"ar", Code::ar, "fr"},
      {"de", Code::de, "de"},   {"pt", Code::pt, "pt"},   {"pt_BR", Code::pt, "pt"}, {"ja", Code::jp, "jp"},
      {"ru", Code::ru, "ru"},   {"be", Code::bel, "ru"},  {"uk", Code::ucr, "ru"},  {"ko", Code::en, "en"},
      {"", Code::en, "en"},     {"jp", Code::jp, "jp"},   {"cn", Code::cn, "cn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // No language is forced here, so the code has to be worked out from this string on each call;
    // a remembered one would fail at the second row.
    engine::Platform::language = c.device;
    EXPECT_EQ(Settings().GetCurrentLanguageCode(), c.code);
    EXPECT_EQ(LocaliseText::TableFor(c.code), c.table);
  }
  // Korean has no table: the English one.
  engine::Platform::language = "ko";
  EXPECT_EQ(LocaliseText::TextForLanguageCode(Settings().GetCurrentLanguageCode(), "gate_title"), "Ask a grown-up");
  engine::Platform::language = "ca";
  EXPECT_EQ(LocaliseText::TextForLanguageCode(Settings().GetCurrentLanguageCode(), "gate_title"),
            "Pregunta a un adulto");
}

TEST_F(LocalisationTest, AForcedLanguageWinsButTheDeviceStaysJapaneseForWhatAsksIt) {
  engine::Platform::language = "ja";
  Settings().languageCode = Code::de;
  EXPECT_EQ(Settings().GetCurrentLanguageCode(), Code::de);
  // German is forced, yet this stays true, so it must ask the device language and not
  // GetCurrentLanguageCode.
  EXPECT_TRUE(zoravel::HideIfNeeded::SystemIsJapanese());

  engine::Object* o = world().CreateObject("Title");
  auto* text = o->AddComponent<engine::Text>();
  auto* localise = o->AddComponent<LocaliseText>();
  // The key may be set after AddComponent only because the component applies itself a little
  // later.
  localise->LocalisedTextIdentifier = "menu_savana";
  Frames(2);  // it applies itself 0.01 s after it is made
  EXPECT_EQ(text->text, "Savanne");
  EXPECT_EQ(text->language, "de");
}

TEST_F(LocalisationTest, WhatAValueDoesToATextAnImageAndAButton) {
  // With the code foo a lookup gives "Foo!" for whatever key it gets, even one that is in no
  // table.
  Settings().languageCode = Code::foo;
  engine::Object* label = world().CreateObject("Label");
  auto* text = label->AddComponent<engine::Text>();
  label->AddComponent<LocaliseText>()->LocalisedTextIdentifier = "anything at all";
  engine::Object* picture = world().CreateObject("Picture");
  auto* image = picture->AddComponent<engine::Image>();
  picture->AddComponent<LocaliseText>()->LocalisedTextIdentifier = "menu_savana";
  Frames(2);
  EXPECT_EQ(text->text, "Foo!");
  // On an object with an image the value lands in the sprite, so a table's value can be a
  // picture's path as well as words.
  EXPECT_EQ(image->sprite, "Foo!");

  // A button takes three pictures from one value, its variants beside it.
  engine::Object* play = world().CreateObject("Play");
  auto* buttonImage = play->AddComponent<engine::Image>();
  auto* button = play->AddComponent<engine::Button>();
  auto* localise = play->AddComponent<LocaliseText>();
  // UpdateText takes a value, not a key, and works at once: no table is read and no frame has to
  // pass. The suffix goes before the extension, so play_en.svg gives play_en_down.svg, and at the
  // very end when there is no extension.
  localise->UpdateText("art/menu/play_en.svg");
  EXPECT_EQ(buttonImage->sprite, "art/menu/play_en.svg");
  EXPECT_EQ(button->normalSprite, "art/menu/play_en.svg");
  EXPECT_EQ(button->pressedSprite, "art/menu/play_en_down.svg");
  EXPECT_EQ(button->disabledSprite, "art/menu/play_en_disabled.svg");
  localise->UpdateText("art/plain");
  EXPECT_EQ(button->pressedSprite, "art/plain_down");
}

TEST_F(LocalisationTest, LookupsTakeTheFirstEntryAndMissingOrBrokenTablesReadADash) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("zoravel-strings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "strings");
  auto write = [&](const std::string& table, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a lookup opens it.
    std::ofstream(root / "strings" / ("Localizable_" + table + ".json")) << text;
  };
  // The repeated "hello" shows which entry wins. The numeric key and the extra "note" must not
  // spoil the entries around them: "bye" comes after the number and is still found.
  write("en", R"({"infos":[{"key":"hello","value":"Hello"},{"key":"hello","value":"Hi"},{"key":7,"value":"x"},
                            {"key":"bye","value":"Bye","note":"ignored"}]})");
  write("fr", R"({"infos":[{"key":"hello","value":"Bon)");  // cut short
  write("de", R"({"entries":[]})");
  // That makes 100001 opening brackets and a single closing one: reading it must end in an
  // ordinary failure, however deep the nesting.
  write("it", "[" + std::string(100000, '[') + "]");
  engine::Assets::SetRoot(root);

  EXPECT_EQ(LocaliseText::TextForLanguageCode(Code::en, "hello"), "Hello");
  EXPECT_EQ(LocaliseText::TextForLanguageCode(Code::en, "bye"), "Bye");
  EXPECT_EQ(LocaliseText::TextForLanguageCode(Code::en, "Hello"), "-") << "keys are compared exactly";
  EXPECT_EQ(LocaliseText::TextForLanguageCode(Code::en, "absent"), "-");
  // Four ways to fail: fr is cut short, de has no "infos", it is nested and never closed, and ru
  // was not written at all.
  for (Code broken : {Code::fr, Code::de, Code::it, Code::ru}) {
    engine::LogCapture log;
    EXPECT_EQ(LocaliseText::TextForLanguageCode(broken, "hello"), "-");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(LocaliseText::TextForLanguageCode(broken, "hello"), "-");  // said once, read once
  }
  std::filesystem::remove_all(root);
}

// Every key a scene or template names, in every shipped table; and every table holds the same keys.
TEST_F(LocalisationTest, EveryTableHoldsEveryKeyTheScenesName) {
  const std::filesystem::path assets = ZORAVEL_ASSETS_DIR;
  std::set<std::string> named;
  // The files are searched as plain text, so a key is found at whatever depth it sits; an empty
  // identifier does not match.
  const std::regex key("\"LocalisedTextIdentifier\"\\s*:\\s*\"([^\"]+)\"");
  for (const auto& folder : {"scenes", "templates"})
    for (const auto& e : std::filesystem::directory_iterator(assets / folder)) {
      std::ifstream in(e.path());
      // The extra parentheses around the first argument keep this from being parsed as a function
      // declaration.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator m(text.begin(), text.end(), key), end; m != end; ++m) named.insert((*m)[1]);
    }
  ASSERT_FALSE(named.empty());
  for (const char* table : {"it", "en", "es", "cn", "fr", "de", "pt", "jp", "ru"}) {
    SCOPED_TRACE(table);
    std::ifstream in(assets / "strings" / (std::string("Localizable_") + table + ".json"));
    // The last argument turns exceptions off: a broken file gives a discarded value, which has to
    // be checked before it is indexed.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    std::set<std::string> keys;
    for (const auto& info : json["infos"]) {
      keys.insert(info["key"].get<std::string>());
      EXPECT_FALSE(info["value"].get<std::string>().empty()) << info["key"];
    }
    // Equality works both ways: a key missing from the table fails, and so does a leftover key
    // that no scene or template names.
    EXPECT_EQ(keys, named);
  }
}

// No missing-glyph boxes: every letter of a table is in the face its language is drawn with.
TEST_F(LocalisationTest, EveryLetterOfEveryTableHasAGlyphInItsLanguagesFont) {
  const std::filesystem::path assets = ZORAVEL_ASSETS_DIR;
  for (const char* table : {"it", "en", "es", "cn", "fr", "de", "pt", "jp", "ru"}) {
    SCOPED_TRACE(table);
    std::ifstream in(assets / "strings" / (std::string("Localizable_") + table + ".json"));
    const auto json = nlohmann::json::parse(in, nullptr, false);
    for (const auto& info : json["infos"]) {
      const std::string value = info["value"].get<std::string>();
      // The family is chosen for each value, not once for each table, so the check uses the face
      // that goes with that very text.
      const std::string family = engine::Fonts::FamilyFor(value, table);
      TTF_Font* font = engine::Fonts::Get(family, 32);
      ASSERT_NE(font, nullptr) << family;
      // Decode the value's letters and ask the face for each.
      for (size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three bytes
        // to follow. For C3 A9, 0xC3 gives 3, and the next line makes (3 << 6) | 0x29 = 0xE9, an
        // é.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < value.size(); ++k) cp = (cp << 6) | (value[i + k] & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // Spaces and control characters such as line breaks need no visible glyph.
        if (cp <= 0x20) continue;
        // The 32-bit call also takes code points above U+FFFF, which four-byte sequences produce.
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << family << " lacks U+" << std::hex << cp << " in " << value;
      }
    }
  }
}

}  // namespace
