// The ten gallery slots: occupancy, choosing where a picture goes, relative paths.
#include <gtest/gtest.h>

#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/storage_keys.h"
#include "support/world_fixture.h"

using namespace zoravel;

namespace {

// Checks which of the ten slots count as taken, which one a new picture gets, and how paths are
// kept in the key-value store. Fill makes a complete slot, a picture path plus a saved scene whose
// meta record holds the finale flag, and the tests then question the storage about it. An ordinary
// picture needs a free slot; in a full gallery a finale picture replaces the first ordinary one,
// or slot 0 if all are finales. The store and the managers are shared instances, so a test that
// fills several galleries empties the store in between.
class PictureStorageTest : public testing_support::WorldTest {
 protected:
  // Fills a slot with a picture and a saved scene whose meta record says finale or not.
  void Fill(int slot, bool finale) {
    std::string key = StorageKeys::keyForNumber(slot);
    auto& manager = GameStateManager::Instance();
    // The save writes whatever savingGameState holds, so a fresh empty state leaves only the meta
    // record with the finale flag in the file.
    manager.savingGameState = std::make_shared<GameState>();
    std::string statePath = manager.SaveGameStateAtKey(key, finale);
    // Names differ per slot (several fills happen within one second).
    auto unique = engine::DataFolder::Root() / (key + "_state.json");
    std::filesystem::rename(statePath, unique);
    // No jpg is ever written: a non-empty path in the store is enough to make the slot count as
    // taken.
    GameStorage::Instance().savePicture(key, (engine::DataFolder::Root() / (key + ".jpg")).string());
    GameStorage::Instance().saveGameState(key, unique.string());
  }
  static std::string Key(const std::optional<std::string>& k) { return k.value_or("none"); }
};

TEST_F(PictureStorageTest, ChoosingASlot) {
  auto& storage = GameStorage::Instance();
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> filled;  // slot, finale
    const char* ordinary;
    const char* finale;
  };
  std::vector<std::pair<int, bool>> allOrdinary, twoFinalesFirst, allFinales;
  for (int i = 0; i < 10; ++i) {
    allOrdinary.push_back({i, false});
    // Slots 0 and 1 are finales here, so the first one a finale picture may replace is slot 2.
    twoFinalesFirst.push_back({i, i < 2});
    allFinales.push_back({i, true});
  }
  const Case cases[] = {
      {"empty store", {}, "picture0Key", "picture0Key"},
      {"0 to 2 taken", {{0, false}, {1, true}, {2, false}}, "picture3Key", "picture3Key"},
      {"full of ordinary pictures", allOrdinary, "none", "picture0Key"},
      {"full, 0 and 1 finales", twoFinalesFirst, "none", "picture2Key"},
      {"full of finales", allFinales, "none", "picture0Key"},
  };
  for (const auto& c : cases) {
    // Without this, slots filled by the case before would still be taken and the expected keys
    // would shift.
    engine::KeyValueStore::Instance().DeleteAll();
    for (auto [slot, finale] : c.filled) Fill(slot, finale);
    EXPECT_EQ(Key(storage.firstFreeKey(false)), c.ordinary) << c.name;
    EXPECT_EQ(Key(storage.firstFreeKey(true)), c.finale) << c.name;
    // Full means that an ordinary picture finds no slot, even where a finale picture could still
    // replace one.
    EXPECT_EQ(storage.IsFull(), std::string(c.ordinary) == "none") << c.name;
  }
}

TEST_F(PictureStorageTest, PathsAreStoredRelativeAndComeBackAbsolute) {
  auto& storage = GameStorage::Instance();
  auto& store = engine::KeyValueStore::Instance();
  const std::string root = engine::DataFolder::Root().string();
  storage.savePicture("picture4Key", root + "/pictures/a.jpg");
  EXPECT_EQ(store.GetString("picture4Key"), "pictures/a.jpg");
  EXPECT_EQ(storage.getAPicture("picture4Key"), root + "/pictures/a.jpg");
  EXPECT_TRUE(storage.thereIsAPicture("picture4Key")) << "occupancy does not look at the file";

  // Saving no path keeps the key with an empty value, so having the key and having a picture are
  // two different questions.
  storage.savePicture("picture5Key", std::nullopt);
  EXPECT_TRUE(store.HasKey("picture5Key"));
  EXPECT_FALSE(storage.thereIsAPicture("picture5Key")) << "an empty value is an empty slot";
  EXPECT_FALSE(storage.thereIsAPicture("picture6Key"));

  storage.saveGameState("picture4Key", root + "/picture4Key_01-02-03_04-05-06.json");
  EXPECT_EQ(store.GetString("picture4KeyGameState"), "picture4Key_01-02-03_04-05-06.json");

  store.SetString("picture7Key", "../../etc/passwd");  // a tampered store never leads outside
  EXPECT_FALSE(storage.getAPicture("picture7Key"));
  EXPECT_FALSE(storage.thereIsAPicture("picture7Key"));

  EXPECT_EQ(StorageKeys::keyForNumber(7), "picture7Key");
  EXPECT_EQ(StorageKeys::keys().size(), 10u);
  storage.Reset();
  for (const auto& k : StorageKeys::keys()) EXPECT_FALSE(storage.thereIsAPicture(k));
}

TEST_F(PictureStorageTest, ASlotWithoutItsSavedSceneHasNoMetaRecordAndIsNoFinale) {
  auto& storage = GameStorage::Instance();
  storage.savePicture("picture0Key", "p.jpg");
  // The scene path is stored but no such file exists, so there is no meta record to read and the
  // finale answer falls back to false.
  storage.saveGameState("picture0Key", "gone.json");
  EXPECT_FALSE(storage.MetaSituation("picture0Key"));
  EXPECT_FALSE(storage.isFinaleFor("picture0Key"));
  Fill(1, true);
  auto meta = storage.MetaSituation("picture1Key");
  ASSERT_TRUE(meta);
  EXPECT_TRUE(meta->isFinale);
  EXPECT_FALSE(GameStateManager::Instance().currentGameState) << "reading a meta record arms no scene";
}

TEST_F(PictureStorageTest, QuestionsAboutSlotsLeaveTheSceneToRestoreAlone) {
  // A full gallery: a finale picture looks for an ordinary one to replace, reading every slot.
  for (int i = 0; i < 10; ++i) Fill(i, i < 3);
  const GameStorage& storage = GameStorage::Instance();
  auto& manager = GameStateManager::Instance();
  // Both starts are needed: with nothing armed a query that leaves a state behind shows up, with a
  // state armed one that clears or swaps it does.
  for (bool armed : {false, true}) {
    auto before = armed ? std::make_shared<GameState>() : nullptr;
    manager.currentGameState = before;
    // Slots 0 to 2 are finales, so the search has to read past them and stops at slot 3.
    EXPECT_EQ(storage.firstFreeKey(true), "picture3Key");
    EXPECT_EQ(manager.currentGameState, before) << "finding a slot for a finale picture, armed " << armed;
    EXPECT_TRUE(storage.isFinaleFor("picture0Key"));
    EXPECT_TRUE(storage.MetaSituation("picture5Key"));
    EXPECT_TRUE(storage.IsFull());
    EXPECT_EQ(manager.currentGameState, before) << "armed " << armed;
  }
  manager.currentGameState.reset();
}

TEST_F(PictureStorageTest, ManagersAreKeptAcrossScenesAndMadeAgainWhenDestroyed) {
  GameStorage* s = &GameStorage::Instance();
  EXPECT_EQ(s->object().name, "GameStorage");
  EXPECT_TRUE(s->object().keptAcrossScenes());
  EXPECT_EQ(&GameStorage::Instance(), s);
  ASSERT_TRUE(world().LoadSceneNow("B"));
  EXPECT_EQ(&GameStorage::Instance(), s) << "a scene change keeps it";
  // From here on s dangles. The checks below go by name and through a new Instance() call, never
  // through s.
  world().DestroyImmediate(&s->object());
  EXPECT_EQ(world().Find("GameStorage"), nullptr);
  GameStorage& again = GameStorage::Instance();
  EXPECT_EQ(again.object().name, "GameStorage");
  EXPECT_EQ(world().Find("GameStorage"), &again.object());
}

}  // namespace
