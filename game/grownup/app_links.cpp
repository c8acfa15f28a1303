/*
 * Hands fixed addresses to the engine's link opener without any gating of its own; MoreAppsManager
 * passes three of these functions as plain pointers, to be called once the parental gate succeeds.
 */
#include "game/grownup/app_links.h"

#include "engine/input/screen.h"
#include "engine/services/links.h"

namespace zoravel {

void AppLinks::OpenPebblefinItune() { engine::Links::Open(kPebblefinStore); }
void AppLinks::OpenMossbloomStore() { engine::Links::Open(kMossbloomStore); }
void AppLinks::OpenFizzcupStore() { engine::Links::Open(kFizzcupStore); }
void AppLinks::OpenRateThisApp() { engine::Links::Open(kThisAppStore); }
void AppLinks::OpenPrivacyPolicy() { engine::Links::Open(kPrivacyPolicy); }
void AppLinks::OpenThanks() { engine::Links::Open(kThanks); }
void AppLinks::OpenFacebook() { engine::Links::Open(kFacebook); }
void AppLinks::OpenTwitter() { engine::Links::Open(kTwitter); }
void AppLinks::OpenMail() { engine::Links::Open(MailLink()); }
void AppLinks::OpenPebblefinSite() { engine::Links::Open(kSite); }

std::string AppLinks::MailLink() {
  const std::string platform = engine::Platform::isAndroid ? "Android" : "iOS";
  // Only the subject is encoded, because its spaces may not stand raw in a mailto link; the empty
  // body is left for the sender to fill.
  return "mailto:" + kSupportAddress + "?subject=" + engine::Links::PercentEncode("Zoravel - " + platform) + "&body=";
}

}  // namespace zoravel
