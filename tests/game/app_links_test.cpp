// Outside links: every destination is a constant opened through the system (only recorded in tests),
// the support mail's subject is percent-encoded, and the promotion buttons open their store pages
// only after the parental gate was passed.
#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/services/links.h"
#include "game/grownup/app_links.h"
#include "game/grownup/more_apps_manager.h"
#include "game/grownup/parental_gate.h"
#include "support/render_fixture.h"

using namespace zoravel;

namespace {

TEST(AppLinksTest, EachOperationOpensItsOwnDestination) {
  struct Case {
    void (*open)();
    std::string expected;
  };
  const Case cases[] = {
      {&AppLinks::OpenPebblefinItune, AppLinks::kPebblefinStore}, {&AppLinks::OpenMossbloomStore, AppLinks::kMossbloomStore},
      {&AppLinks::OpenFizzcupStore, AppLinks::kFizzcupStore},     {&AppLinks::OpenRateThisApp, AppLinks::kThisAppStore},
      {&AppLinks::OpenPrivacyPolicy, AppLinks::kPrivacyPolicy},   {&AppLinks::OpenThanks, AppLinks::kThanks},
      {&AppLinks::OpenFacebook, AppLinks::kFacebook},             {&AppLinks::OpenTwitter, AppLinks::kTwitter},
      {&AppLinks::OpenPebblefinSite, AppLinks::kSite},
      {&AppLinks::OpenMail, "mailto:support@example.org?subject=Zoravel%20-%20iOS&body="},
  };
  for (const auto& c : cases) {
    engine::Links::Clear();
    c.open();
    ASSERT_EQ(engine::Links::requested().size(), 1u);
    EXPECT_EQ(engine::Links::requested()[0], c.expected);
  }
  engine::Platform::isAndroid = true;
  EXPECT_EQ(AppLinks::MailLink(), "mailto:support@example.org?subject=Zoravel%20-%20Android&body=");
  EXPECT_EQ(engine::Links::PercentEncode("a b&c=d?é~"), "a%20b%26c%3Dd%3F%C3%A9~");
}

class MoreAppsTest : public testing_support::RenderTest {
 protected:
  MoreAppsTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
};

TEST_F(MoreAppsTest, APromotionOpensItsStorePageOnlyThroughTheGate) {
  MakeCamera();
  engine::Object* gateRoot = world().Instantiate("Parent Gate");
  ASSERT_NE(gateRoot, nullptr);
  auto* gate = gateRoot->transform().Find("Manager")->object().GetComponent<ParentalGate>();
  engine::Object* buttons = world().CreateObject("MoreApps");
  auto* more = buttons->AddComponent<MoreAppsManager>();

  // In its first 0.1 s it has not found the gate yet: a press does nothing at all.
  more->OnFizzcupClicked();
  EXPECT_FALSE(gate->isOpen());
  Frames(10);
  ASSERT_EQ(more->parentalGate.get(), gate);

  struct Case {
    void (MoreAppsManager::*press)();
    const char* answer;  // typed for the question 4 + 3
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {&MoreAppsManager::OnPebblefinClicked, "7", {AppLinks::kPebblefinStore}},
      {&MoreAppsManager::OnMossbloomClicked, "7", {AppLinks::kMossbloomStore}},
      {&MoreAppsManager::OnFizzcupClicked, "7", {AppLinks::kFizzcupStore}},
      {&MoreAppsManager::OnFizzcupClicked, "8", {}},
  };
  for (const auto& c : cases) {
    engine::Links::Clear();
    (more->*c.press)();
    ASSERT_TRUE(gate->isOpen());
    EXPECT_TRUE(engine::Links::requested().empty()) << "nothing before the answer";
    gate->first = 4;
    gate->second = 3;
    gate->SendMessage(std::string("On") + c.answer + "Clicked");
    Frames(120);  // the gate closes
    EXPECT_EQ(engine::Links::requested(), c.opened) << c.answer;
    EXPECT_FALSE(gate->isOpen());
  }
}

}  // namespace
