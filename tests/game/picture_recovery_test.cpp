// The start-up step that puts the gallery back in order after the game was stopped while saving:
// small data folders with a few planted files, the step run on them, the slots and files after.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/image/codecs.h"
#include "engine/input/screen.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_recovery.h"
#include "game/pictures/storage_keys.h"
#include "support/world_fixture.h"

using namespace zoravel;
namespace fs = std::filesystem;

namespace {

// Names of the game's own kind, one per number.
std::string PictureName(int n) { return "Zoravel_26-12-24_08-00-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".jpg"; }
// Shares its number with PictureName, so a scene and its picture can be matched by eye:
// StateName(3, 7) is picture3Key_08-00-07_24-12-26.json. The number fills the seconds field, so it
// has to stay within two digits.
std::string StateName(int slot, int n) {
  return StorageKeys::keyForNumber(slot) + "_08-00-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "_24-12-26.json";
}

// Recovery deletes files and rewrites slots, so each test gets a temporary data folder of its own
// and a store opened inside it. The number n given to a planted picture is its identity
// throughout: it sets the file names, the lion's x and the shade of the JPEG.
class PictureRecoveryTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Has to be read before SetRoot replaces it, because TearDown hands it back to the tests that
    // follow in the same process.
    previous_ = engine::DataFolder::Root();
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the string holds
    // the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "zoravel-recovery-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    made_ = pattern;
    engine::DataFolder::SetRoot(made_);
    // The store is a singleton that may still be open on the former folder. Dropping it after the
    // root has changed makes the next Instance() open its file in the new one.
    engine::KeyValueStore::ResetInstance();
    root_ = engine::DataFolder::Root();
    // An hour back keeps every planted time in the past, as the largest offset used is 200000 ms,
    // a little over three minutes.
    base_ = fs::file_time_type::clock::now() - std::chrono::hours(1);
  }
  void TearDown() override {
    WorldTest::TearDown();
    // The store is let go before its folder is deleted, and before the root moves back, so that
    // later users open it afresh in the restored folder.
    engine::KeyValueStore::ResetInstance();
    engine::DataFolder::SetRoot(previous_);
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(made_, ec);
  }

  // A file written `ms` milliseconds after the test's time origin.
  void Plant(const std::string& rel, const std::string& bytes, double ms) {
    // The relative name may hold a folder, as in "mine/" or "GameStates/", which has to exist
    // before the stream can open the file.
    fs::create_directories((root_ / rel).parent_path());
    // The unnamed stream closes at the end of this statement. It must be closed before the next
    // line, or a late flush would replace the planted time with the current one.
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
    fs::last_write_time(root_ / rel, base_ + std::chrono::microseconds(static_cast<long long>(ms * 1000)));
  }
  // A flat 16x8 picture. Different shades give files that can be told apart by their bytes, which
  // is how a test sees whether a picture was replaced. Shades are cut to eight bits, so they
  // should stay within 0 to 255.
  static std::string Jpeg(int shade) {
    engine::Bitmap b(16, 8);
    for (auto& v : b.rgba) v = static_cast<uint8_t>(shade);
    auto bytes = engine::EncodeJpeg(b, 90);
    return std::string(bytes->begin(), bytes->end());
  }
  // A saved scene whose lion stood at x, with its meta record.
  static std::string State(float x, bool finale) {
    GameState s;
    ObjectSituation lion;
    lion.position = {x, 0, 0};
    s.positions.Set("Lion", lion);
    ObjectSituation meta;
    meta.isFinale = finale;
    meta.level = "Savana";
    // The meta record is one more entry beside the objects, under a reserved key, and carries the
    // finale flag and the level.
    s.positions.Set(GameState::kMetaKey, meta);
    return s.ToJson();
  }
  // The scene is written at ms and the picture stateFirstBy later, so PlantPair(2, 0, 21) gives a
  // scene at 21 ms and a picture at 41 ms. slotInName only goes into the scene's file name and
  // fills no slot.
  void PlantPair(int n, int slotInName, double ms, bool finale = false, double stateFirstBy = 20) {
    Plant(StateName(slotInName, n), State(static_cast<float>(n), finale), ms);
    Plant(PictureName(n), Jpeg(10 * n), ms + stateFirstBy);
  }
  // A slot filled as the game fills it.
  void Fill(int slot, int n, double ms, bool finale = false) {
    // The files must lie on the disk before the slot names them. The assertion below leaves only
    // this helper when it fails, so the calling test goes on and fails at its own checks.
    PlantPair(n, slot, ms, finale);
    ASSERT_TRUE(GameStorage::savePictureWithState(StorageKeys::keyForNumber(slot), (root_ / PictureName(n)).string(),
                                                  (root_ / StateName(slot, n)).string()));
  }
  static std::string Slot(int slot) { return engine::KeyValueStore::Instance().GetString(StorageKeys::keyForNumber(slot)); }
  // The store keeps the scene's path under the slot's key with GameState appended,
  // picture1KeyGameState for slot 1. An empty string means that the slot has no scene.
  static std::string SlotState(int slot) {
    return engine::KeyValueStore::Instance().GetString(StorageKeys::keyForNumber(slot) + "GameState");
  }
  // The lion's x in the slot's saved scene, or -1.
  float LionIn(int slot) const {
    // No planted lion stands at -1, so the value cannot be mistaken for a position. It also covers
    // a scene that does not parse or has no lion.
    if (SlotState(slot).empty()) return -1;
    std::ifstream in(root_ / SlotState(slot));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto s = GameState::FromJson(text);
    if (!s || !s->positions.Find("Lion")) return -1;
    return s->positions.Find("Lion")->position.x;
  }
  // Lists folders as well as files, by path relative to the root. The prefix test leaves out the
  // store's database together with any side files SQLite keeps under the same beginning.
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      std::string rel = e.path().lexically_relative(root_).string();
      if (rel.rfind("preferences.sqlite", 0) != 0) out.insert(rel);
    }
    return out;
  }

  fs::path previous_, made_, root_;
  fs::file_time_type base_;
};

TEST_F(PictureRecoveryTest, TheGamesOwnNames) {
  struct Case {
    const char* name;
    bool picture, state, partial, temporary;
  };
  // Each accepted form stands beside near misses: a trailing hyphen without a number, another
  // letter case, a two-digit slot, a missing process or counter number. A partial or temporary
  // name counts only if the name inside it is one of the game's own.
  const Case cases[] = {
      {"Zoravel_26-12-24_08-49-57.jpg", true, false, false, false},
      {"Zoravel_26-12-24_08-49-57-12.jpg", true, false, false, false},
      {"Zoravel_26-12-24_08-49-57-.jpg", false, false, false, false},
      {"Zoravel_holiday.jpg", false, false, false, false},
      {"zoravel_26-12-24_08-49-57.jpg", false, false, false, false},
      {"Zoravel_26-12-24_08-49-57.jpeg", false, false, false, false},
      {"picture3Key_08-49-57_24-12-26.json", false, true, false, false},
      {"picture10Key_08-49-57_24-12-26.json", false, false, false, false},
      {"picture3Key_draft.json", false, false, false, false},
      {"picture3Key_08-49-57_24-12-26.json.bak", false, false, false, false},
      {"Zoravel_26-12-24_08-49-57.jpg.part", false, false, true, false},
      {"holiday.jpg.part", false, false, false, false},
      {".picture3Key_08-49-57_24-12-26.json.tmp-4242-7", false, false, false, true},
      {".Zoravel_26-12-24_08-49-57.jpg.tmp-1-0", false, false, false, true},
      {".notes.txt.tmp-1-2", false, false, false, false},
      {".picture3Key_08-49-57_24-12-26.json.tmp-x-7", false, false, false, false},
      {".picture3Key_08-49-57_24-12-26.json.tmp-42", false, false, false, false},
  };
  // Every name goes through all four checks, so one that is claimed by the wrong kind fails too.
  for (const Case& c : cases) {
    EXPECT_EQ(PictureRecovery::IsPictureName(c.name), c.picture) << c.name;
    EXPECT_EQ(PictureRecovery::IsStateName(c.name), c.state) << c.name;
    EXPECT_EQ(PictureRecovery::IsPartialName(c.name), c.partial) << c.name;
    EXPECT_EQ(PictureRecovery::IsTemporaryName(c.name), c.temporary) << c.name;
  }
}

TEST_F(PictureRecoveryTest, LitterGoesAndNothingElseIsTouched) {
  Fill(0, 1, 0);
  // A slot naming files that no longer read keeps them: they are the slot's, not litter.
  Plant(PictureName(2), "not a picture", 1000);
  Plant(StateName(1, 2), "{", 1010);
  ASSERT_TRUE(GameStorage::savePictureWithState("picture1Key", (root_ / PictureName(2)).string(),
                                                (root_ / StateName(1, 2)).string()));
  // One partial picture and two temporaries, of a scene and of a picture, which gives the counts
  // of 1 and 2 expected below.
  const std::vector<std::string> litter = {PictureName(3) + ".part", "." + StateName(2, 4) + ".tmp-4242-0",
                                           "." + PictureName(5) + ".tmp-4242-1"};
  for (const auto& name : litter) Plant(name, "half", 2000);
  // These come close to the game's names but miss in one respect. The last has a proper picture
  // name but lies in a subfolder, where recovery must neither remove it nor give it a slot.
  const std::vector<std::string> others = {"notes.txt", "Zoravel_holiday.jpg", ".notes.txt.tmp-1-2",
                                           "picture0Key_draft.json", "holiday.jpg.part", "mine/" + PictureName(6)};
  for (const auto& name : others) Plant(name, "a grown-up's", 3000);
  fs::create_directories(root_ / PictureName(7));  // a folder of a picture's name

  auto report = PictureRecovery::Run();
  EXPECT_EQ(report.partials, 1);
  EXPECT_EQ(report.temporaries, 2);
  EXPECT_EQ(report.found, 0);
  for (const auto& name : litter) EXPECT_FALSE(fs::exists(root_ / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(root_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(root_ / PictureName(7)));
  for (const auto& name : {PictureName(1), StateName(0, 1), PictureName(2), StateName(1, 2)})
    EXPECT_TRUE(fs::exists(root_ / name)) << name << " is named by a slot";
  EXPECT_EQ(Slot(0), PictureName(1));
  EXPECT_EQ(Slot(1), PictureName(2));
}

TEST_F(PictureRecoveryTest, PicturesNoSlotNamesAreFoundAgainOrRemoved) {
  struct Case {
    const char* what;
    int ordinary, finales;              // slots filled before: finales first, then ordinary ones
    bool orphanFinale;                  // the picture whose save was cut short
    bool cutShort, sceneBroken, alone;  // its JPEG lost its end; its saved scene does not read; it has none
    int slot;                           // where it goes, -1: removed
    bool withScene;
  };
  // With 8 ordinary and 2 finale pictures, the finales hold slots 0 and 1, so a new finale
  // replaces the first ordinary one, in slot 2. With ten finales it replaces the oldest, in slot
  // 0. A broken or absent scene does not cost the picture its slot, but a damaged JPEG does.
  const Case cases[] = {
      {"a free slot", 2, 0, false, false, false, false, 2, true},
      {"a free slot after finales", 0, 3, true, false, false, false, 3, true},
      {"full of ordinary pictures, an ordinary one", 10, 0, false, false, false, false, -1, false},
      {"full of ordinary pictures, the finale", 8, 2, true, false, false, false, 2, true},
      {"full of older finales, the finale", 0, 10, true, false, false, false, 0, true},
      {"cut short", 1, 0, false, true, false, false, -1, false},
      {"its saved scene does not read", 1, 0, false, false, true, false, 1, false},
      {"no saved scene beside it", 1, 0, false, false, false, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files() returns a finished set, so removing entries does not disturb a directory walk. The
    // store is emptied as well, or its slots would name files of the previous case.
    for (const auto& name : Files()) fs::remove_all(root_ / name);
    engine::KeyValueStore::Instance().DeleteAll();
    int n = 1;
    std::map<int, std::string> before;
    for (int slot = 0; slot < c.finales + c.ordinary; ++slot, ++n) {
      // Slot k receives picture k + 1, written at k + 1 seconds, so lower slots hold older
      // pictures and all are older than the orphan at 100 seconds.
      Fill(slot, n, 1000.0 * n, slot < c.finales);
      before[slot] = Slot(slot);
    }
    // Well clear of the numbers 1 to 10 used for filled slots, so neither its files nor its lion's
    // x can be confused with theirs.
    const int orphan = 40;
    std::string picture = Jpeg(200);
    if (c.cutShort) picture.resize(picture.size() / 2);
    // The name says slot 9 while no case expects the picture there, so a recovery that took the
    // slot from the name would fail.
    if (!c.alone) Plant(StateName(9, orphan), c.sceneBroken ? "{\"_keys\":" : State(40, c.orphanFinale), 100000);
    Plant(PictureName(orphan), picture, 100030);
    Plant("." + StateName(9, 41) + ".tmp-7-7", "{", 100100);  // the next picture, cut short
    Plant(PictureName(41) + ".part", "half", 100110);

    auto report = PictureRecovery::Run();
    const std::set<std::string> files = Files();
    for (int slot = 0; slot < 10; ++slot) {
      if (slot != c.slot && before.count(slot)) {
        EXPECT_EQ(Slot(slot), before[slot]) << "slot " << slot;
      }
    }
    if (c.slot >= 0) {
      EXPECT_EQ(Slot(c.slot), PictureName(orphan));
      EXPECT_EQ(SlotState(c.slot).empty(), !c.withScene) << SlotState(c.slot);
      if (c.withScene) {
        EXPECT_FLOAT_EQ(LionIn(c.slot), 40);
      }
      EXPECT_EQ(report.found, 1);
      if (before.count(c.slot)) {
        EXPECT_FALSE(files.count(before[c.slot])) << "the picture it replaced goes, as its saved scene";
        // Slot k was filled with number k + 1: when slot 2 is replaced, the scene of picture 3 has
        // to go.
        EXPECT_FALSE(files.count(StateName(c.slot, c.slot + 1)));
      }
    } else {
      EXPECT_FALSE(files.count(PictureName(orphan)));
      EXPECT_EQ(report.found, 0);
    }
    if (!c.withScene) {
      EXPECT_FALSE(files.count(StateName(9, orphan))) << "a saved scene without its picture goes";
    }
    // Nothing is left that no slot names.
    std::set<std::string> named;
    for (int slot = 0; slot < 10; ++slot) {
      if (!Slot(slot).empty()) named.insert(Slot(slot));
      if (!SlotState(slot).empty()) named.insert(SlotState(slot));
    }
    // Equality checks both directions: no file remains without a slot, and no slot names a file
    // that is gone. Leftover partial and temporary files would show up here too.
    EXPECT_EQ(files, named);
  }
}

// The device stopped after the slot was filled and before the picture's rename reached the disk:
// the slot names the picture, the picture lies whole under its .part name.
TEST_F(PictureRecoveryTest, ASlotsPictureFoundWholeUnderItsPartNameIsPutInPlace) {
  struct Case {
    const char* what;
    bool named, cutShort, alreadyInPlace;
    bool movedIn;  // the .part became the slot's picture; else it is removed
  };
  const Case cases[] = {
      {"whole, its slot naming it", true, false, false, true},
      {"cut short, its slot naming it", true, true, false, false},
      {"whole, the slot's picture there already", true, false, true, false},
      {"whole, no slot naming it", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : Files()) fs::remove_all(root_ / name);
    engine::KeyValueStore::Instance().DeleteAll();
    // A complete slot that has no part in the repair, there to show that it keeps its picture.
    Fill(0, 1, 0);
    std::string picture = Jpeg(70);
    if (c.cutShort) picture.resize(picture.size() / 2);
    Plant(StateName(1, 2), State(2, false), 1000);
    Plant(PictureName(2) + ".part", picture, 1020);
    if (c.alreadyInPlace) Plant(PictureName(2), Jpeg(80), 1030);
    if (c.named) {
      // In the first two cases the picture does not exist under its final name yet. The slot is
      // filled all the same, which reproduces the state after the interrupted rename.
      ASSERT_TRUE(GameStorage::savePictureWithState("picture1Key", (root_ / PictureName(2)).string(),
                                                    (root_ / StateName(1, 2)).string()));
    }

    auto report = PictureRecovery::Run();
    EXPECT_FALSE(fs::exists(root_ / (PictureName(2) + ".part")));
    // The .part file is counted once, either as moved or as removed, so the two counters add up to
    // 1 in each case.
    EXPECT_EQ(report.putInPlace, c.movedIn ? 1 : 0);
    EXPECT_EQ(report.partials, c.movedIn ? 0 : 1);
    EXPECT_EQ(report.found, 0) << "no slot changes";
    EXPECT_EQ(Slot(0), PictureName(1));
    EXPECT_EQ(Slot(1), c.named ? PictureName(2) : "");
    if (c.movedIn) {
      auto bytes = engine::DataFolder::ReadFile(PictureName(2));
      ASSERT_TRUE(bytes.has_value());
      // The bytes must match exactly, as the file is to be moved and not encoded again.
      EXPECT_EQ(*bytes, picture);
      EXPECT_FLOAT_EQ(LionIn(1), 2);
    }
    if (c.alreadyInPlace) {
      EXPECT_EQ(*engine::DataFolder::ReadFile(PictureName(2)), Jpeg(80)) << "the slot's picture is left as it was";
    }
  }
}

TEST_F(PictureRecoveryTest, AFreshStoreRebuildsTheGalleryOldestFirstEachPictureWithItsOwnScene) {
  ASSERT_TRUE(engine::KeyValueStore::Instance().StartedFresh());
  // Pictures saved in quick succession: the next saved scene may follow a picture sooner than
  // that picture followed its own scene, or in the same instant; an older save wrote its picture
  // first. The slot key in a saved scene's name is the one it was saved for, not where it goes.
  PlantPair(1, 4, 0);
  // Picture 1 lies at 20 ms, its own scene at 0 and this scene at 21. Pairing by the nearest time
  // alone would give picture 1 the wrong scene.
  PlantPair(2, 0, 21);        // 1 ms after picture 1
  PlantPair(3, 1, 60, false, 0);  // scene and picture in the same instant
  PlantPair(4, 7, 5000, true);
  Plant(PictureName(5), Jpeg(50), 9000);  // picture first, then its scene
  Plant(StateName(2, 5), State(5, false), 9040);
  Plant(PictureName(6), Jpeg(60), 20000);  // a picture alone
  // It comes 180 seconds after picture 6, too far to belong to it. Picture 6 therefore stays
  // without a scene, and this one is removed.
  Plant(StateName(3, 7), State(7, false), 200000);  // a saved scene alone, long after

  auto report = PictureRecovery::Run();
  EXPECT_EQ(report.found, 6);
  EXPECT_EQ(report.withoutScene, 1);
  EXPECT_EQ(report.scenesAlone, 1);
  // Oldest first puts picture k + 1 into slot k, and the lion's x of k + 1 proves that the scene
  // is its own. Slot 5 holds the lone picture, hence -1.
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(Slot(slot), PictureName(slot + 1)) << "slot " << slot;
    EXPECT_FLOAT_EQ(LionIn(slot), slot == 5 ? -1 : slot + 1) << "slot " << slot;
  }
  EXPECT_TRUE(GameStorage::Instance().isFinaleFor("picture3Key"));
  EXPECT_FALSE(fs::exists(root_ / StateName(3, 7)));
}

TEST_F(PictureRecoveryTest, SavedScenesInTheirAndroidFolder) {
  // With this flag the scenes are looked for in GameStates while pictures stay in the root, so
  // pairing and the removal of temporaries have to work across two folders.
  engine::Platform::isAndroid = true;
  Plant("GameStates/" + StateName(0, 1), State(1, false), 0);
  Plant(PictureName(1), Jpeg(10), 20);
  Plant("GameStates/." + StateName(0, 2) + ".tmp-3-3", "{", 50);
  auto report = PictureRecovery::Run();
  EXPECT_EQ(report.found, 1);
  EXPECT_EQ(report.temporaries, 1);
  EXPECT_EQ(Slot(0), PictureName(1));
  // The stored path is relative to the data folder and includes the subfolder.
  EXPECT_EQ(SlotState(0), "GameStates/" + StateName(0, 1));
}

TEST_F(PictureRecoveryTest, AStoreThatCannotBeOpenedLeavesThePicturesAlone) {
  // The next Instance() call must open the store anew, so that it meets the link planted in place
  // of the database.
  engine::KeyValueStore::ResetInstance();
  fs::create_symlink(root_ / "elsewhere.sqlite", root_ / "preferences.sqlite");  // never followed
  ASSERT_FALSE(engine::KeyValueStore::Instance().IsOpen());
  PlantPair(1, 0, 0);
  Plant(PictureName(2) + ".part", "half", 100);
  auto report = PictureRecovery::Run();
  // A partial picture can go without asking the store. Whole pictures and scenes have to stay,
  // because without the slots nothing tells which of them are still in use.
  EXPECT_EQ(report.partials, 1);
  EXPECT_EQ(report.found, 0);
  EXPECT_TRUE(fs::exists(root_ / PictureName(1)));
  EXPECT_TRUE(fs::exists(root_ / StateName(0, 1)));
}

}  // namespace
