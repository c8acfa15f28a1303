// Every destination outside the game, in one table of constants: store pages, the maker's pages and
// the support mail. Each operation asks the system to open one. They are never read from data.
// The addresses are placeholders under the reserved example domains until the real pages exist.
#pragma once

#include <string>

namespace zoravel {

struct AppLinks {
  // PLACEHOLDERS: the maker's real addresses replace these before release.
  static inline const std::string kPebblefinStore = "https://store.example.com/apps/pebblefin";
  static inline const std::string kMossbloomStore = "https://store.example.com/apps/mossbloom";
  static inline const std::string kFizzcupStore = "https://store.example.com/apps/fizzcup";
  static inline const std::string kThisAppStore = "https://store.example.com/apps/zoravel";
  static inline const std::string kPrivacyPolicy = "https://www.example.org/zoravel/privacy";
  static inline const std::string kThanks = "https://www.example.org/zoravel/thanks";
  static inline const std::string kFacebook = "https://social.example.net/pebblefin";
  static inline const std::string kTwitter = "https://microblog.example.net/pebblefin";
  static inline const std::string kSite = "https://www.example.org/";
  static inline const std::string kSupportAddress = "support@example.org";

  static void OpenPebblefinItune();
  static void OpenMossbloomStore();
  static void OpenFizzcupStore();
  static void OpenRateThisApp();
  static void OpenPrivacyPolicy();
  static void OpenThanks();
  static void OpenFacebook();
  static void OpenTwitter();
  static void OpenMail();
  static void OpenPebblefinSite();

  // "mailto:<address>?subject=Zoravel%20-%20<platform>&body=": the subject percent-encoded, the
  // platform word "Android" on Android and "iOS" elsewhere.
  static std::string MailLink();
};

}  // namespace zoravel
