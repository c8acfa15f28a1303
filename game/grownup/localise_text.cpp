/*
 * Turns a key into the words or picture path for the current language and puts it on the object's
 * component. Awake schedules UpdateAll, which settles the language, looks the key up in a cached
 * table and hands the value to UpdateText. The cache and the language setting are shared by the
 * whole process. Changing the setting refreshes nothing by itself: UpdateAll has to run again on
 * texts already shown.
 */
#include "game/grownup/localise_text.h"

#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace zoravel {

ZV_COMPONENT(LocaliseText) {
  t.field("LocalisedTextIdentifier", &LocaliseText::LocalisedTextIdentifier);
  t.method("UpdateAll", &LocaliseText::UpdateAll);
}

namespace {

using Code = LocaliseText::LanguageCode;

// A table as read: its entries in file order, by the file it came from. Tables are content of the
// build and never change while the game runs, so each is read once.
using Table = std::vector<std::pair<std::string, std::string>>;

// A map keeps its elements in place while others are added, so the references LoadTable returns
// stay valid until ClearTables.
std::map<std::string, Table>& Tables() {
  static std::map<std::string, Table> tables;
  return tables;
}

const Table& LoadTable(const std::string& name) {
  const auto path = engine::Assets::Path("strings/Localizable_" + name + ".json");
  auto it = Tables().find(path.string());
  if (it != Tables().end()) return it->second;
  // The empty entry is made before the file is read, so a missing or malformed table is cached too
  // and its error is logged once, not on every lookup.
  Table& table = Tables()[path.string()];
  auto text = engine::Assets::ReadText(path);
  if (!text) {
    engine::Log::Error("string table ", path.string(), " is missing; its words read \"-\"");
    return table;
  }
  std::string why;
  auto json = engine::ParseJsonText(*text, engine::JsonDepth::kRecord, &why);
  if (!json || !json->is_object() || !json->contains("infos") || !(*json)["infos"].is_array()) {
    engine::Log::Error("string table ", path.string(), " cannot be read (", json ? "no list of infos" : why,
                       "); its words read \"-\"");
    return table;
  }
  for (const auto& info : (*json)["infos"]) {
    // A malformed entry is skipped alone; the rest of the table still loads.
    if (!info.is_object() || !info.contains("key") || !info["key"].is_string() || !info.contains("value") ||
        !info["value"].is_string())
      continue;
    table.emplace_back(info["key"].get<std::string>(), info["value"].get<std::string>());
  }
  return table;
}

// "art/menu/play.svg" with "_down" is "art/menu/play_down.svg": the picture's variants sit beside it.
std::string Variant(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "art/v1.2/play" with "_down" becomes
  // "art/v1.2/play_down".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace

LocaliseText::DeviceLocaleSettings& LocaliseText::DeviceLocaleSettings::instance() {
  static DeviceLocaleSettings settings;
  return settings;
}

Code LocaliseText::DeviceLocaleSettings::GetCurrentLanguageCode() const {
  if (languageCode != Code::device) return languageCode;
  return CodeForDeviceLanguage(engine::Platform::language);
}

Code LocaliseText::CodeForDeviceLanguage(const std::string& deviceLanguage) {
  // Two-letter codes as systems give them, and the game's own names for the same languages.
  static const std::map<std::string, Code> kCodes = {
      {"it", Code::it}, {"es", Code::es}, {"zh", Code::cn}, {"cn", Code::cn}, {"fr", Code::fr},
      {"de", Code::de}, {"pt", Code::pt}, {"ja", Code::jp}, {"jp", Code::jp}, {"ru", Code::ru},
      {"ar", Code::ar}, {"be", Code::bel}, {"uk", Code::ucr}, {"ca", Code::cat}, {"foo", Code::foo},
  };
  // Region and script are cut off: "pt-BR" gives "pt" and "zh_Hant_TW" gives "zh". Without a
  // separator the whole string is kept, and an empty or unlisted language ends up as English.
  std::string base = deviceLanguage.substr(0, deviceLanguage.find_first_of("-_"));
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kCodes.find(base);
  return it == kCodes.end() ? Code::en : it->second;
}

std::string LocaliseText::TableFor(Code code) {
  switch (code) {
    case Code::it: return "it";
    case Code::es:
    case Code::cat: return "es";
    case Code::cn: return "cn";
    case Code::fr:
    case Code::ar: return "fr";
    case Code::de: return "de";
    case Code::pt: return "pt";
    case Code::jp: return "jp";
    case Code::ru:
    case Code::bel:
    case Code::ucr: return "ru";
    case Code::foo: return "";
    case Code::en:
    case Code::device: break;
  }
  return "en";
}

// The font follows the table and not the language: ar reads the French table, so it gets "fr". The
// test language has no table and takes "en".
std::string LocaliseText::FontLanguageFor(Code code) {
  const std::string table = TableFor(code);
  return table.empty() ? "en" : table;
}

std::string LocaliseText::TextForLanguageCode(Code code, const std::string& identifier) {
  // Answered before any table is touched, since foo's table name is empty and names no real file.
  if (code == Code::foo) return "Foo!";
  for (const auto& [key, value] : LoadTable(TableFor(code)))
    if (key == identifier) return value;
  return "-";
}

// Invalidates references from LoadTable; TextForLanguageCode returns copies, so its callers are
// unaffected.
void LocaliseText::ClearTables() { Tables().clear(); }

// The key is read when UpdateAll runs, so one assigned within this delay still counts.
void LocaliseText::Awake() { Invoke("UpdateAll", 0.01f); }

void LocaliseText::UpdateAll() {
  const Code code = DeviceLocaleSettings::instance().GetCurrentLanguageCode();
  UpdateText(TextForLanguageCode(code, LocalisedTextIdentifier));
}

// The first component found in this order takes the value, and the others are left alone. For the
// two text kinds the value is words and the font language goes with it; for buttons and images it
// is a sprite path.
void LocaliseText::UpdateText(const std::string& text) {
  const std::string language = FontLanguageFor(DeviceLocaleSettings::instance().GetCurrentLanguageCode());
  if (auto* mesh = GetComponent<engine::TextMesh>()) {
    mesh->text = text;
    mesh->language = language;
  } else if (auto* ui = GetComponent<engine::Text>()) {
    ui->text = text;
    ui->language = language;
  } else if (auto* button = GetComponent<engine::Button>()) {
    // Before the image: a button's object carries the image it shows.
    if (auto* image = GetComponent<engine::Image>()) image->SetSprite(text);
    button->normalSprite = text;
    // The pressed and disabled pictures are derived from the localised path, so each language's
    // picture needs its own "_down" and "_disabled" files beside it.
    button->pressedSprite = Variant(text, "_down");
    button->disabledSprite = Variant(text, "_disabled");
  } else if (auto* image = GetComponent<engine::Image>()) {
    image->SetSprite(text);
  }
}

}  // namespace zoravel
