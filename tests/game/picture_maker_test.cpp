// Taking pictures in a level: the shot, the photo frame's buttons, and the gallery slots that the
// saved pictures and their snapshots land in.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "engine/image/codecs.h"
#include "engine/image/image_saver.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/app/global_vars.h"
#include "game/pictures/flash_bang.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/loadable_objects.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_manager.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/storage_keys.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

// Holds the saving worker until released (at the latest when it goes): what a test does meanwhile
// happens between OK and the picture's way to the disk.
class WorkerHold {
 public:
  WorkerHold() {
    auto opened = gate_.get_future().share();
    engine::ImageSaver::Run([opened] { opened.wait(); return true; }, nullptr);
  }
  ~WorkerHold() { Release(); }
  void Release() {
    if (!released_) gate_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> gate_;
  bool released_ = false;
};

class PictureMakerTest : public testing_support::RenderTest {
 protected:
  PictureMakerTest() : RenderTest(testing_support::GameAssets(), 320, 180) {}
  PictureMakerManager* maker = nullptr;
  ScreenshotPictureManager* pictures = nullptr;
  engine::CanvasGroup* levelButtons = nullptr;
  engine::Object* lion = nullptr;

  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(world().LoadSceneNow("FakeLevel1"));
    engine::Object* canvas = world().CreateObject("Game Main Canvas");
    canvas->AddComponent<engine::Canvas>();
    levelButtons = canvas->AddComponent<engine::CanvasGroup>();
    lion = world().CreateObject("Lion");
    lion->transform().SetPosition({1, 2, 0});
    lion->AddComponent<LoadablePositionalObject>();
    engine::Object* o = world().Instantiate("PictureMaker");
    ASSERT_NE(o, nullptr);
    o->name = "PictureMakerManager";
    maker = o->GetComponent<PictureMakerManager>();
    pictures = o->GetComponent<ScreenshotPictureManager>();
    Frames(2);
  }
  static bool Shown(const engine::Handle<engine::Button>& b) { return b && b->object().activeInHierarchy(); }
  static std::string Slot(int i) { return engine::KeyValueStore::Instance().GetString(StorageKeys::keyForNumber(i)); }
  static nlohmann::json StateOf(int i) {
    auto path = GameStorage::Instance().gameStatePathAtKey(StorageKeys::keyForNumber(i));
    auto text = path ? engine::DataFolder::ReadFile(*path) : std::nullopt;
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }
  void FillSlots(bool finale, int from, int to) {
    for (int i = from; i < to; ++i) {
      auto key = StorageKeys::keyForNumber(i);
      GameStorage::Instance().savePicture(key, "old" + std::to_string(i) + ".jpg");
      GameState s;
      auto path = GameStateManager::SaveGameState(key + "_old", s, finale, "Savana");
      GameStorage::Instance().saveGameState(key, path);
    }
  }
};

TEST_F(PictureMakerTest, AnOrdinaryPictureIsSavedWithTheSnapshotOfItsShot) {
  TakeLevelPicture();
  EXPECT_FLOAT_EQ(levelButtons->alpha, 0) << "the level's buttons are not in the picture";
  EXPECT_FALSE(GlobalVars::BackgroundDraggingEnable);
  Frames(1);  // captured at the end of that frame
  ASSERT_TRUE(pictures->currentPicture);
  EXPECT_TRUE(pictures->pictureCanvas->activeSelf());
  EXPECT_FLOAT_EQ(levelButtons->alpha, 1) << "back while the picture is shown";
  EXPECT_TRUE(Shown(maker->okButton));
  EXPECT_TRUE(Shown(maker->cancelButton));
  EXPECT_FALSE(Shown(maker->homeButton));
  EXPECT_FALSE(Shown(maker->playButton));
  EXPECT_TRUE(maker->okButton->interactable);
  Frames(70);  // after the flash
  Keep(Frame(), "picture_frame");

  lion->transform().SetPosition({7, 7, 0});  // moved while the picture is shown: saved where it was
  maker->OkDidPress();
  EXPECT_FALSE(pictures->pictureCanvas->activeSelf());
  EXPECT_TRUE(GlobalVars::BackgroundDraggingEnable);
  PictureRegistry::Flush();
  ASSERT_FALSE(Slot(0).empty());
  EXPECT_EQ(Slot(0).rfind("Zoravel_", 0), 0u) << Slot(0);
  EXPECT_TRUE(engine::DataFolder::Exists(engine::DataFolder::Root() / Slot(0)));
  auto state = StateOf(0);
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["_keys"][0], "Lion");
  EXPECT_FLOAT_EQ(state["_values"][0]["position"]["x"].get<float>(), 1);
  EXPECT_EQ(state["_keys"].back(), "META");
  EXPECT_EQ(state["_values"].back()["level"], "FakeLevel1");
  EXPECT_EQ(state["_values"].back()["isFinale"], false);
}

TEST_F(PictureMakerTest, CancelStoresNothingAndAFullGalleryDisablesOk) {
  TakeLevelPicture();
  Frames(1);
  maker->CancelDidPress();
  PictureRegistry::Flush();
  EXPECT_TRUE(Slot(0).empty());
  FillSlots(false, 0, 10);
  TakeLevelPicture();
  Frames(1);
  EXPECT_FALSE(maker->okButton->interactable);
  EXPECT_TRUE(Shown(maker->cancelButton));
}

TEST_F(PictureMakerTest, FinalePictureShowsHomeAndGalleryNextFrameAndSurvivesLeavingTheLevel) {
  maker->isFinale = true;
  maker->Shoot();
  EXPECT_FALSE(Shown(maker->homeButton));
  EXPECT_FALSE(Shown(maker->okButton));
  Frames(1);
  EXPECT_TRUE(Shown(maker->homeButton)) << "from the frame after the shot";
  EXPECT_TRUE(Shown(maker->galleryButton));
  EXPECT_FALSE(Shown(maker->okButton));
  EXPECT_FALSE(Shown(maker->cancelButton));
  EXPECT_FLOAT_EQ(levelButtons->alpha, 0) << "the finale keeps the level's buttons hidden";
  maker->HomeDidPress();
  maker->HomeDidPress();  // a second press saves nothing more
  for (int i = 0; i < 90; ++i) Frames(1);  // the level is left meanwhile
  PictureRegistry::Flush();
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
  EXPECT_FALSE(Slot(0).empty());
  EXPECT_TRUE(Slot(1).empty());
  auto state = StateOf(0);
  EXPECT_EQ(state["_values"].back()["level"], "FakeLevel1") << "the level of the shot, not the menu";
  EXPECT_EQ(state["_values"].back()["isFinale"], true);
}

TEST_F(PictureMakerTest, AFinalePictureFindsASlotInAFullGallery) {
  struct Case {
    int finales;  // slots 0 .. finales-1 hold finale pictures, the rest ordinary ones
    int expect;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{10, 0}}) {
    engine::KeyValueStore::Instance().DeleteAll();
    FillSlots(true, 0, c.finales);
    FillSlots(false, c.finales, 10);
    maker->isFinale = true;
    maker->Shoot();
    Frames(2);
    pictures->SaveCurrentPicture(true);
    PictureRegistry::Flush();
    EXPECT_EQ(Slot(c.expect).rfind("Zoravel_", 0), 0u) << c.finales << " finales: " << Slot(c.expect);
  }
}

TEST_F(PictureMakerTest, TwoQuickPicturesKeepTheirOwnSnapshots) {
  TakeLevelPicture();
  Frames(1);
  maker->OkDidPress();
  lion->transform().SetPosition({-4, 0, 0});
  TakeLevelPicture();  // before the first picture is written
  Frames(1);
  maker->OkDidPress();
  PictureRegistry::Flush();
  EXPECT_NE(Slot(0), Slot(1)) << "same second, different files";
  EXPECT_FLOAT_EQ(StateOf(0)["_values"][0]["position"]["x"].get<float>(), 1);
  EXPECT_FLOAT_EQ(StateOf(1)["_values"][0]["position"]["x"].get<float>(), -4);
}

// Where the host has no threads, a picture's way to the disk is spread over the frames after OK, a
// piece a frame here: the saved scene, the JPEG band by band, then the slot, a second picture after
// the first; OK itself encodes and writes nothing.
TEST_F(PictureMakerTest, WithoutAWorkerThreadTwoPicturesGoToTheDiskOverFramesInTheirOrder) {
  engine::ImageSaver::UseSlices(true);
  engine::ImageSaver::SetSliceBudget(std::chrono::microseconds(0));
  // The process's tests share the data folder: the pictures and saved scenes that earlier ones left
  // go, so that a saved scene written here under the name of an old one (the same slot in the same
  // second) is seen as new.
  auto files = [] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(engine::DataFolder::Root()))
      if (e.is_regular_file() && e.path().extension() != ".part" && e.path().string().find("sqlite") == std::string::npos)
        names.insert(e.path().lexically_relative(engine::DataFolder::Root()).string());
    return names;
  };
  for (const auto& f : files()) std::filesystem::remove(engine::DataFolder::Root() / f);
  // What each frame adds, named by kind: the saved scenes and pictures in the folder, the slots.
  std::vector<std::string> events;
  std::set<std::string> seen = files();
  int frames = 0;
  auto frame = [&] {
    Frames(1);
    ++frames;
    for (const auto& f : files())
      if (seen.insert(f).second) events.push_back(std::filesystem::path(f).extension() == ".jpg" ? "picture" : "scene");
    for (int i = 0; i < 2; ++i)
      if (!Slot(i).empty() && std::find(events.begin(), events.end(), "slot " + std::to_string(i)) == events.end())
        events.push_back("slot " + std::to_string(i));
  };
  std::vector<std::string> registered;
  PictureRegistry::onRegistered = [&](const std::string& key, const std::filesystem::path&) { registered.push_back(key); };
  TakeLevelPicture();
  Frames(1);
  maker->OkDidPress();
  EXPECT_EQ(files(), seen) << "nothing written where OK is pressed";
  lion->transform().SetPosition({-4, 0, 0});
  TakeLevelPicture();
  frame();
  maker->OkDidPress();
  while (frames < 200 && PictureRegistry::pending() > 0) frame();
  PictureRegistry::onRegistered = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"scene", "picture", "slot 0", "scene", "picture", "slot 1"}));
  EXPECT_EQ(registered, (std::vector<std::string>{"picture0Key", "picture1Key"}));
  // 320x180: a scene, twelve bands and a write, a slot, for each picture.
  EXPECT_EQ(frames, 2 * 15) << "a piece of work a frame";
  EXPECT_FLOAT_EQ(StateOf(0)["_values"][0]["position"]["x"].get<float>(), 1);
  EXPECT_FLOAT_EQ(StateOf(1)["_values"][0]["position"]["x"].get<float>(), -4);
  EXPECT_TRUE(engine::LoadImageFile(engine::DataFolder::Root() / Slot(1)));
}

// The finale's Gallery button leaves the level at once; without a worker thread the picture then
// reaches the disk a piece a frame while the wall comes up. The slot is filled only once the JPEG is
// whole, so the wall never lists a part of a file, and it shows the picture when it is there.
TEST_F(PictureMakerTest, WithoutAWorkerThreadAPictureSavedOnTheWayToTheGalleryIsListedWhole) {
  engine::ImageSaver::UseSlices(true);
  engine::ImageSaver::SetSliceBudget(std::chrono::microseconds(0));
  maker->isFinale = true;
  maker->Shoot();
  Frames(1);
  ASSERT_TRUE(pictures->currentPicture);
  const auto shot = pictures->currentPicture->sharedImage();
  ASSERT_TRUE(shot);
  const auto expected = engine::EncodeJpeg(*shot);
  ASSERT_TRUE(expected);
  maker->GalleryDidPress();
  auto wallFrame = [] {
    engine::Object* o = world().Find("Game Main Canvas/Pictures/Frame0");
    return o ? o->GetComponent<PictureManager>() : nullptr;
  };
  bool wallUpWhileSaving = false;
  for (int i = 0; i < 400 && (PictureRegistry::pending() > 0 || world().activeSceneName() != "Gallery"); ++i) {
    Frames(1);
    const bool wallUp = world().activeSceneName() == "Gallery" && wallFrame();
    if (wallUp && PictureRegistry::pending() > 0) wallUpWhileSaving = true;
    if (Slot(0).empty()) {
      if (wallUp) {
        EXPECT_EQ(wallFrame()->iPhoneXImage->texture(), nullptr) << "frame " << i << ": nothing listed yet";
      }
      continue;
    }
    const auto bytes = engine::DataFolder::ReadFile(engine::DataFolder::Root() / Slot(0));
    ASSERT_TRUE(bytes) << "frame " << i << ": the slot names a file that is not there";
    EXPECT_TRUE(std::vector<uint8_t>(bytes->begin(), bytes->end()) == *expected)
        << "frame " << i << ": the listed file is not the whole picture (" << bytes->size() << " bytes against "
        << expected->size() << ")";
  }
  EXPECT_TRUE(wallUpWhileSaving) << "the wall came up after the picture was saved: nothing was tested";
  ASSERT_EQ(world().activeSceneName(), "Gallery");
  EXPECT_EQ(PictureRegistry::pending(), 0);
  ASSERT_FALSE(Slot(0).empty());
  EXPECT_EQ(StateOf(0)["_values"].back()["isFinale"], true);
  Frames(1);
  PictureManager* frame = wallFrame();
  ASSERT_NE(frame, nullptr);
  auto shown = frame->iPhoneXImage->texture();
  ASSERT_TRUE(shown) << "the wall shows the picture saved on the way";
  EXPECT_EQ(shown->width(), shot->width);
  EXPECT_EQ(shown->height(), shot->height);
  EXPECT_FLOAT_EQ(frame->iPhoneXImage->color.r, 1);
}

TEST_F(PictureMakerTest, OkWaitsForASlotNoPictureOnItsWayHasTaken) {
  // One slot is free and the picture before is still on its way to it: while the JPEG is written,
  // or once the worker has filled the slot and the main thread has not heard of it yet.
  struct Case {
    const char* stage;
    bool jpegWritten;
  };
  for (Case c : {Case{"being written", false}, Case{"taking its slot", true}}) {
    engine::KeyValueStore::Instance().DeleteAll();
    FillSlots(false, 0, 9);
    TakeLevelPicture();
    Frames(1);
    ASSERT_TRUE(maker->okButton->interactable) << c.stage << ": one slot is free";
    maker->OkDidPress();
    if (c.jpegWritten) engine::ImageSaver::WaitIdle();  // written and stored, not yet reported
    std::vector<std::string> registered;
    PictureRegistry::onRegistered = [&](const std::string& key, const std::filesystem::path&) {
      registered.push_back(key);
    };
    TakeLevelPicture();
    Frames(1);
    EXPECT_FALSE(maker->okButton->interactable) << c.stage << ": the last slot is promised already";
    EXPECT_TRUE(Shown(maker->cancelButton)) << c.stage;
    // The save after the gate and the permission does not go through the button: it leaves the
    // picture in its frame rather than closing it as if it were kept.
    maker->SavePicture();
    EXPECT_TRUE(pictures->pictureCanvas->activeSelf()) << c.stage;
    EXPECT_TRUE(pictures->currentPicture) << c.stage;
    EXPECT_FALSE(GlobalVars::BackgroundDraggingEnable) << c.stage;
    PictureRegistry::Flush();
    PictureRegistry::onRegistered = nullptr;
    EXPECT_EQ(registered.size(), 1u) << c.stage << ": only the first picture was sent";
    for (const auto& k : registered) EXPECT_EQ(k, "picture9Key") << c.stage;
    EXPECT_EQ(Slot(9).rfind("Zoravel_", 0), 0u) << c.stage << ": " << Slot(9);
    maker->CancelDidPress();
    EXPECT_FALSE(pictures->pictureCanvas->activeSelf()) << c.stage;
    EXPECT_TRUE(GlobalVars::BackgroundDraggingEnable) << c.stage;
  }
}

TEST_F(PictureMakerTest, AWorldResetForgetsTheSlotsPromisedToPicturesOnTheirWay) {
  FillSlots(false, 0, 9);
  TakeLevelPicture();
  Frames(1);
  maker->OkDidPress();  // slot 9 is promised to it
  EXPECT_EQ(PictureRegistry::pending(), 1);
  EXPECT_FALSE(PictureRegistry::HasRoomFor(false));
  world().Reset();  // the save's report to the main thread is dropped
  engine::KeyValueStore::Instance().DeleteAll();
  FillSlots(false, 0, 9);
  EXPECT_EQ(PictureRegistry::pending(), 0);
  EXPECT_TRUE(PictureRegistry::HasRoomFor(false)) << "slot 9 is free and nothing is on its way to it";
  EXPECT_EQ(GameStorage::Instance().firstFreeKey(false).value_or("none"), "picture9Key");
}

TEST_F(PictureMakerTest, APictureThatFindsTheGalleryFullMeanwhileIsNotKept) {
  TakeLevelPicture();
  Frames(1);
  WorkerHold hold;
  maker->OkDidPress();
  FillSlots(false, 0, 10);  // filled between OK and the write
  hold.Release();
  std::string written;
  PictureRegistry::onRegistered = [&](const std::string& key, const std::filesystem::path& p) {
    EXPECT_TRUE(key.empty());
    written = p.string();
  };
  PictureRegistry::Flush();
  PictureRegistry::onRegistered = nullptr;
  ASSERT_FALSE(written.empty());
  EXPECT_FALSE(engine::DataFolder::Exists(written)) << "no orphan picture is left behind";
}

TEST_F(PictureMakerTest, APictureTheStoreRefusesLeavesTheSlotEmptyAndNoFilesBehind) {
  auto files = [] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(engine::DataFolder::Root())) names.insert(e.path().filename());
    return names;
  };
  const auto before = files();
  TakeLevelPicture();
  Frames(1);
  WorkerHold hold;
  maker->OkDidPress();
  // The store cannot take the slot's saved scene (a full disk would do the same): the slot must not
  // get its picture alone.
  auto exec = [](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(engine::KeyValueStore::Instance().File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  exec("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key LIKE '%GameState' BEGIN SELECT RAISE(ABORT, 'full'); END");
  hold.Release();
  std::string written = "none";
  PictureRegistry::onRegistered = [&](const std::string& key, const std::filesystem::path& p) {
    EXPECT_TRUE(key.empty()) << key;
    written = p.string();
  };
  PictureRegistry::Flush();
  PictureRegistry::onRegistered = nullptr;
  exec("DROP TRIGGER refuse");
  EXPECT_TRUE(Slot(0).empty()) << Slot(0);
  EXPECT_FALSE(GameStorage::Instance().gameStatePathAtKey(StorageKeys::keyForNumber(0)));
  EXPECT_FALSE(engine::DataFolder::Exists(written)) << "no orphan picture";
  for (const std::string& f : files()) EXPECT_TRUE(before.count(f)) << f << ": no orphan saved scene either";
}

TEST_F(PictureMakerTest, ASecondFlashRestartsAtFullWhite) {
  auto* flash = maker->GetComponent<FlashBang>();
  flash->Shoot();
  Frames(30);
  EXPECT_LT(flash->myCG->alpha, 0.6f);
  flash->Shoot();
  EXPECT_FLOAT_EQ(flash->myCG->alpha, 1);
  Frames(70);
  EXPECT_FALSE(flash->flash);
  EXPECT_FALSE(flash->flashCanvas->activeSelf());
}

}  // namespace
