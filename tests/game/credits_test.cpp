// The grown-ups' page: its link buttons open the game's own constant destinations, the other apps'
// store pages open only through the gate, every word comes from the string tables, and Home goes
// back to the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/links.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/grownup/app_links.h"
#include "game/grownup/localise_text.h"
#include "game/grownup/parental_gate.h"
#include "support/render_fixture.h"

using namespace engine;
using zoravel::AppLinks;

namespace {

class CreditsTest : public testing_support::RenderTest {
 protected:
  CreditsTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(world().LoadSceneNow("Credits"));
    Frames(10);  // the gate is made and found
    Links::Clear();
  }
  static void Tap(const std::string& path) {
    Object* o = World::Get().Find(path);
    ASSERT_NE(o, nullptr) << path;
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    Input::FingerDown(2, at);
    Frames(1);
    Input::FingerUp(2, at);
    Frames(2);
  }
  static zoravel::ParentalGate* Gate() {
    Object* o = World::Get().Find("Parent Gate(Clone)/Manager");
    return o ? o->GetComponent<zoravel::ParentalGate>() : nullptr;
  }
  static void Answer(bool right) {
    zoravel::ParentalGate* gate = Gate();
    ASSERT_NE(gate, nullptr);
    const int value = gate->first + gate->second + (right ? 0 : 1);
    if (value >= 10) gate->object().SendMessage("On" + std::to_string(value / 10) + "Clicked", {}, true);
    gate->object().SendMessage("On" + std::to_string(value % 10) + "Clicked", {}, true);
  }
  static void WaitForTheGateToClose() {
    for (int i = 0; i < 60 * 40 && (Gate()->isOpen() || Gate()->isResting()); ++i) Frames(1);
  }
};

TEST_F(CreditsTest, EachLinkButtonOpensItsOwnDestination) {
  struct Case {
    const char* button;
    std::string link;
  };
  const Case cases[] = {{"Rate", AppLinks::kThisAppStore},
                        {"Support", AppLinks::MailLink()},
                        {"Thanks", AppLinks::kThanks},
                        {"Policy", AppLinks::kPrivacyPolicy},
                        {"Facebook", AppLinks::kFacebook},
                        {"Twitter", AppLinks::kTwitter},
                        {"Mail", AppLinks::MailLink()},
                        {"Site", AppLinks::kSite}};
  for (const Case& c : cases) {
    Links::Clear();
    Tap(std::string("Canvas/Links/") + c.button);
    ASSERT_EQ(Links::requested().size(), 1u) << c.button;
    EXPECT_EQ(Links::requested()[0], c.link) << c.button;
    EXPECT_FALSE(Gate()->isOpen()) << c.button << " opens at once";
  }
  EXPECT_EQ(AppLinks::MailLink().rfind("mailto:" + AppLinks::kSupportAddress + "?subject=", 0), 0u);
}

// Every way to another app's store page waits for the gate: nothing opens while it is up, nothing
// after a wrong sum, the page after the right one.
TEST_F(CreditsTest, TheOtherAppsOpenOnlyThroughTheGate) {
  struct Case {
    const char* button;
    std::string link;
  };
  const Case cases[] = {{"Canvas/MoreApps/Pebblefin", AppLinks::kPebblefinStore},
                        {"Canvas/MoreApps/Mossbloom", AppLinks::kMossbloomStore},
                        {"Canvas/MoreApps/Fizzcup", AppLinks::kFizzcupStore},
                        {"Canvas/Links/MoreApps", AppLinks::kPebblefinStore}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Links::Clear();
    Tap(c.button);
    Frames(30);
    ASSERT_TRUE(Gate()->isOpen());
    EXPECT_TRUE(Links::requested().empty()) << "while the gate is up";
    Answer(false);
    WaitForTheGateToClose();
    EXPECT_TRUE(Links::requested().empty()) << "after a wrong sum";

    Tap(c.button);
    Frames(30);
    ASSERT_TRUE(Gate()->isOpen());
    Answer(true);
    Frames(30);
    ASSERT_EQ(Links::requested().size(), 1u);
    EXPECT_EQ(Links::requested()[0], c.link);
    WaitForTheGateToClose();
    EXPECT_EQ(world().activeSceneName(), "Credits");
  }
}

// No text of the page is empty or the table's "-" in any of the nine languages.
TEST_F(CreditsTest, EveryWordIsLocalisedInEveryLanguage) {
  using Code = zoravel::LocaliseText::LanguageCode;
  std::vector<zoravel::LocaliseText*> texts = world().FindObjectsOfType<zoravel::LocaliseText>();
  ASSERT_GT(texts.size(), 30u);
  for (Code code : {Code::it, Code::en, Code::es, Code::cn, Code::fr, Code::de, Code::pt, Code::jp, Code::ru}) {
    for (zoravel::LocaliseText* t : texts) {
      const std::string value = zoravel::LocaliseText::TextForLanguageCode(code, t->LocalisedTextIdentifier);
      EXPECT_NE(value, "-") << t->LocalisedTextIdentifier << " in " << zoravel::LocaliseText::TableFor(code);
      EXPECT_FALSE(value.empty()) << t->LocalisedTextIdentifier;
    }
  }
  // The libraries' licences ask for their authors: the page names them.
  const std::string en = zoravel::LocaliseText::TextForLanguageCode(Code::en, "credit_freetype");
  EXPECT_NE(en.find("The FreeType Project"), std::string::npos);
  EXPECT_NE(zoravel::LocaliseText::TextForLanguageCode(Code::de, "credit_libjpeg_turbo").find("Independent JPEG Group"),
            std::string::npos);
}

TEST_F(CreditsTest, HomeGoesBackToTheMenu) {
  Tap("Canvas/Home");
  for (int i = 0; i < 60 && world().activeSceneName() == "Credits"; ++i) Frames(1);
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

}  // namespace
