// The trailer pop-up of the menu: it shows on the fourth start of its scene (and every third after),
// plays the trailer with the music quiet, and on close slides away and gives the music back; its
// store button asks the parental gate first; Chinese players see the Chinese trailer. The scene is
// a tiny menu (tests/fixtures/trailer_menu) over the game's own templates, art and clips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/audio/music_playlist.h"
#include "engine/services/links.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/video/video_player.h"
#include "game/grownup/app_links.h"
#include "game/grownup/localise_text.h"
#include "game/grownup/parental_gate.h"
#include "game/grownup/trailer_manager.h"
#include "support/render_fixture.h"

using namespace zoravel;

namespace {

// The game's content with the fixture's scene beside it.
std::string TrailerMenuRoot() {
  namespace fs = std::filesystem;
  // The static local runs this once per process, so the tests of one program share one folder. The
  // process number in the name keeps programs that run at the same time apart.
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() / ("zoravel-trailer-menu-" + std::to_string(getpid()));
    const fs::path game = ZORAVEL_ASSETS_DIR;
    // Made afresh: a folder left by an earlier program of the same number could point elsewhere.
    std::error_code gone;
    // Taking the error code keeps this from throwing, and a folder that isn't there is no error.
    // Links inside are deleted as links and not followed, so the game's own content stays
    // untouched.
    fs::remove_all(r, gone);
    fs::create_directories(r / "scenes");
    for (const auto& entry : fs::directory_iterator(game)) {
      // "scenes" is the real folder made just above and holds only the fixture's scene. The rest
      // of the game's content is linked rather than copied.
      if (entry.path().filename() == "scenes") continue;
      std::error_code ec;
      fs::create_symlink(entry.path(), r / entry.path().filename(), ec);
    }
    fs::copy_file(fs::path(ZORAVEL_TEST_FIXTURES) / "trailer_menu" / "TrailerMenu.json", r / "scenes" / "TrailerMenu.json",
                  fs::copy_options::overwrite_existing);
    return r;
  }();
  return root.string();
}

class TrailerTest : public testing_support::RenderTest {
 protected:
  TrailerTest() : RenderTest(TrailerMenuRoot(), 640, 360) {}
  // Sound, stored values, link requests and language are shared by the whole process, so each test
  // starts by resetting them after the base fixture is up. The empty store matters most: the first
  // test expects the count to be 1 after its first start.
  void SetUp() override {
    RenderTest::SetUp();
    engine::Audio::UseSilentOutput();
    engine::Audio::Reset();
    engine::KeyValueStore::Instance().DeleteAll();
    engine::Links::Clear();
    LocaliseText::DeviceLocaleSettings::instance().languageCode = LocaliseText::LanguageCode::en;
  }
  // The language outlives the test, so it goes back to following the device and later tests don't
  // inherit the last case's choice.
  void TearDown() override {
    LocaliseText::DeviceLocaleSettings::instance().languageCode = LocaliseText::LanguageCode::device;
    RenderTest::TearDown();
  }
  // Starts the menu once more and lets the pop-up settle.
  TrailerManager* StartMenu() {
    EXPECT_TRUE(world().LoadSceneNow("TrailerMenu"));
    Frames(40);
    engine::Object* manager = world().Find("TrailerPopup/Manager");
    return manager ? manager->GetComponent<TrailerManager>() : nullptr;
  }
  // The music's object is switched off while the trailer shows, so the search has to take in
  // inactive objects.
  static engine::Object* Music() { return world().FindIncludingInactive("PlaylistController"); }
  static engine::VideoPlayer* Player() {
    engine::Object* o = world().FindIncludingInactive("Video");
    return o ? o->GetComponent<engine::VideoPlayer>() : nullptr;
  }
  static bool CanvasOn() {
    engine::Object* root = world().FindIncludingInactive("TrailerPopup");
    return root && root->GetComponent<engine::Canvas>()->enabled();
  }
  // The count is read from the store and not from the scene, which is how it carries over from one
  // StartMenu to the next.
  static int Count() { return engine::KeyValueStore::Instance().GetInt(TrailerManager::kPresentedKey); }
};

TEST_F(TrailerTest, ShowsOnTheFourthStartAndGivesTheMusicBackWhenClosed) {
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    TrailerManager* trailer = StartMenu();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(Count(), start);
    // The start looks at the count before raising it: the fourth start finds 3, a multiple of
    // three above zero. The first finds 0, which doesn't count.
    const bool due = start == 4;
    EXPECT_EQ(trailer->isShown(), due);
    EXPECT_EQ(CanvasOn(), due);
    EXPECT_EQ(Music()->activeSelf(), !due);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->isPlaying(), due);
  }
  // The loop's pointer is out of scope, so the manager is looked up again in the scene of the
  // fourth start, which is still loaded.
  TrailerManager* trailer = world().Find("TrailerPopup/Manager")->GetComponent<TrailerManager>();
  EXPECT_EQ(trailer->window->anchoredPosition.y, trailer->showPosition.y);
  EXPECT_NEAR(trailer->hidePosition.y, trailer->showPosition.y - 1500, 1e-3);
  Keep(Frame(), "trailer_shown");
  const auto& played = engine::Audio::played();
  EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](const engine::PlayedSound& p) { return p.clip == "video/fizzcup.ogv"; }))
      << "the trailer's sound plays";

  // The close button: the window slides away, and only then the music comes back.
  world().Find("TrailerPopup/Panel/Window/Close")->GetComponent<engine::Button>()->Click();
  // Five frames in, the window is still on its way down: the pop-up already counts as closed, but
  // the music has to wait for the end of the slide.
  Frames(5);
  EXPECT_FALSE(trailer->isShown());
  EXPECT_FALSE(Music()->activeSelf()) << "not before the window is gone";
  Frames(30);
  EXPECT_TRUE(Music()->activeSelf());
  // The object being active isn't enough; the playlist on it must have taken up playing again.
  EXPECT_TRUE(Music()->GetComponent<engine::MusicPlaylist>()->isPlaying());
  EXPECT_FALSE(Player()->isPlaying());
  EXPECT_FALSE(CanvasOn());
  EXPECT_NEAR(trailer->window->anchoredPosition.y, trailer->hidePosition.y, 1e-3);

  // Starts 5 and 6 pass quietly, the 7th shows it again.
  for (int start = 5; start <= 7; ++start) {
    TrailerManager* trailer = StartMenu();
    ASSERT_NE(trailer, nullptr);
    // These starts find counts of 4, 5 and 6, and of those only 6 is a multiple of three.
    EXPECT_EQ(trailer->isShown(), start == 7) << start;
  }
}

TEST_F(TrailerTest, TheStoreButtonOpensTheStoreOnlyThroughTheGate) {
  struct Case {
    const char* answer;  // typed for the question 4 + 3
    std::vector<std::string> opened;
  };
  // 4 + 3 is 7, so the first answer passes the gate and leads to one request. The wrong answer
  // leaves the list of requests empty.
  const Case cases[] = {{"7", {AppLinks::kFizzcupStore}}, {"8", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The right answer of the first case leaves a request behind, which would break the second
    // case's check that nothing was opened.
    engine::Links::Clear();
    engine::KeyValueStore::Instance().SetInt(TrailerManager::kForcedKey, 1);
    // The forced key works only while the count is 0, and the start before has raised it to 1, so
    // the count is set back for each case.
    engine::KeyValueStore::Instance().SetInt(TrailerManager::kPresentedKey, 0);
    TrailerManager* trailer = StartMenu();
    ASSERT_NE(trailer, nullptr);
    ASSERT_TRUE(trailer->isShown()) << "\"TrailerPresented\" makes it due at once";
    ParentalGate* gate = world().Find("Parent Gate(Clone)/Manager")->GetComponent<ParentalGate>();
    // The answer below is sent to the gate found by name, so it must be the very one the trailer
    // asks.
    ASSERT_EQ(trailer->parentalGate.get(), gate);
    world().Find("TrailerPopup/Panel/Window/Store")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(gate->isOpen());
    EXPECT_FALSE(trailer->isShown()) << "the pop-up slides away behind the gate";
    EXPECT_TRUE(engine::Links::requested().empty()) << "nothing before the answer";
    // The question is overwritten after the gate has opened, so that the right answer is known.
    gate->first = 4;
    gate->second = 3;
    // The handler's name is put together from the digit, as in "On7Clicked".
    gate->SendMessage(std::string("On") + c.answer + "Clicked");
    Frames(120);
    EXPECT_EQ(engine::Links::requested(), c.opened);
    EXPECT_FALSE(trailer->isShown());
    // The music comes back after a wrong answer just as after a right one.
    EXPECT_TRUE(Music()->activeSelf());
  }
}

TEST_F(TrailerTest, ChinesePlayersSeeTheChineseTrailer) {
  struct Case {
    LocaliseText::LanguageCode language;
    const char* clip;
  };
  // Only Chinese has a clip of its own here; the other languages fall back to the common one.
  const Case cases[] = {{LocaliseText::LanguageCode::cn, "video/fizzcup_cn.ogv"},
                        {LocaliseText::LanguageCode::en, "video/fizzcup.ogv"},
                        {LocaliseText::LanguageCode::jp, "video/fizzcup.ogv"},
                        {LocaliseText::LanguageCode::ru, "video/fizzcup.ogv"}};
  for (const Case& c : cases) {
    LocaliseText::DeviceLocaleSettings::instance().languageCode = c.language;
    // A count of 3 makes the next start due. That start raises it to 4, so it is set again for
    // each language.
    engine::KeyValueStore::Instance().SetInt(TrailerManager::kPresentedKey, 3);
    ASSERT_NE(StartMenu(), nullptr);
    EXPECT_EQ(Player()->clip, c.clip);
    EXPECT_TRUE(Player()->isPlaying()) << c.clip;
    if (c.language == LocaliseText::LanguageCode::cn) Keep(Frame(), "trailer_shown_cn");
  }
}

TEST_F(TrailerTest, TheCountStopsAtItsLargestValue) {
  struct Case {
    int count, forced;
    bool due;
  };
  // Forcing works at a count of 0 but not at 1. Without it, 3 and 6 are due, while -3 is not,
  // although it divides by three.
  const Case cases[] = {{0, 0, false}, {0, 1, true},   {1, 1, false}, {3, 0, true},
                        {6, 0, true},  {7, 0, false}, {INT_MAX, 0, false}, {-3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    engine::KeyValueStore::Instance().SetInt(TrailerManager::kPresentedKey, c.count);
    engine::KeyValueStore::Instance().SetInt(TrailerManager::kForcedKey, c.forced);
    // Asked before the start, because the start changes the count: with 3 stored it would find 4
    // afterwards and say no. Asking must not count as a start itself, or the last check would be
    // one off.
    EXPECT_EQ(TrailerManager::IsTrailerToBePresented(), c.due);
    TrailerManager* trailer = StartMenu();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->isShown(), c.due);
    // One more than INT_MAX would overflow, so the count stays there; a negative count simply goes
    // up, -3 to -2.
    EXPECT_EQ(Count(), c.count == INT_MAX ? INT_MAX : c.count + 1);
  }
}

}  // namespace
