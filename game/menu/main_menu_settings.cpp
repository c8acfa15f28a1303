/*
 * Hands the component's registered language field to the shared locale settings once, at start.
 */
#include "game/menu/main_menu_settings.h"

#include "engine/core/field_codec.h"
#include "engine/core/registry.h"

namespace zoravel {

namespace {
// The comma expression fills the name table during static initialisation; the bool only gives it a
// place to run.
const bool languageNames = (engine::EnumNames<LocaliseText::LanguageCode>::names = {"it", "en", "es", "cat", "cn", "fr", "de",
                                "pt", "jp", "ru", "ar", "bel", "ucr", "foo", "device"},
                            true);
}  // namespace

ZV_COMPONENT(MainMenuSettings) { t.field("languageCode", &MainMenuSettings::languageCode); }

void MainMenuSettings::Start() { LocaliseText::DeviceLocaleSettings::instance().languageCode = languageCode; }

}  // namespace zoravel
