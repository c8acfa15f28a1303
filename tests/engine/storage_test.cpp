// The data folder and the preferences store, each test in a fresh temporary data root.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// mkdtemp replaces the trailing XXXXXX inside the buffer it is given, so the pattern has to be a
// writable string, and that same string names the folder afterwards. On failure the result is an
// empty path, which the callers assert against.
fs::path MakeTempFolder(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return fs::path(pattern);
}

// Writes past DataFolder and the store, so a test can put any bytes in place, damaged ones
// included. Binary mode keeps them exact and trunc drops whatever the file held before.
void WriteRaw(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// care about the difference check for existence separately.
std::string ReadRaw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Repeatable noise from a linear congruential generator: the same n and seed give the same bytes,
// so a failing case can be run again. Unsigned arithmetic wraps by definition. With seed 1 the
// first state is 0x41C67EA6, and shifting it right by 16 bits and keeping one byte gives 0xC6.
std::string Garbage(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

// Every file and folder below root, as paths relative to it.
std::set<std::string> Listing(const fs::path& root) {
  // A set is ordered, so two listings compare equal whatever order the file system returns the
  // entries in.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().lexically_relative(root).string());
  return out;
}

class StorageTest : public ::testing::Test {
 protected:
  // Runs before each test. The shared instance is reset before the root changes, so a store opened
  // under an earlier root is not carried over. A failed ASSERT here makes GoogleTest skip the test
  // body, though TearDown still runs.
  void SetUp() override {
    KeyValueStore::ResetInstance();
    made_ = MakeTempFolder("zoravel-storage");
    ASSERT_FALSE(made_.empty());
    DataFolder::SetRoot(made_);
    // Root() gives the canonical path, which can differ from made_ when the temporary directory is
    // itself reached through a link. Tests build their paths from root_ so that comparisons with
    // paths from DataFolder hold.
    root_ = DataFolder::Root();
    ASSERT_EQ(root_, fs::weakly_canonical(made_));
  }
  // The shared store is let go before its folder is deleted. The error_code overloads keep a
  // cleanup problem from throwing out of TearDown.
  void TearDown() override {
    KeyValueStore::ResetInstance();
    std::error_code ec;
    fs::remove_all(made_, ec);
    if (!outside_.empty()) fs::remove_all(outside_, ec);
  }
  // The file that KeyValueStore::Instance() uses under this root, which the round trip test
  // confirms through File(). Other tests open it directly with a store of their own.
  fs::path Prefs() const { return root_ / "preferences.sqlite"; }

  // made_ is the folder as created and is what gets removed, root_ is its canonical form, and
  // outside_ stays empty unless a test needs a second folder beyond the root.
  fs::path made_, root_, outside_;
};

// ---- the store ----

using Stored = std::variant<int, float, std::string>;

// The name serves both as the key in the store and as the trace label, so names must be unique
// within the table.
struct RoundTrip {
  const char* name;
  Stored value;
};

TEST_F(StorageTest, EveryTypeRoundTripsThroughCacheAndFile) {
  // The numbers sit at the edges of their types, where a detour through text or a narrower type
  // would show. The string with a nul is built with an explicit length of 3, since a plain literal
  // would end at the zero byte and store just "a".
  const RoundTrip cases[] = {
      {"int zero", 0},
      {"int negative", -17},
      {"int max", INT_MAX},
      {"int min", INT_MIN},
      {"float half", 0.5f},
      {"float tiny", FLT_TRUE_MIN},
      {"float huge negative", -FLT_MAX},
      {"float infinity", std::numeric_limits<float>::infinity()},
      {"float third", 1.0f / 3.0f},
      {"string empty", std::string()},
      {"string plain", std::string("meadow")},
      {"string unicode", std::string("\xD0\xBB\xD0\xBE\xD1\x88\xD0\xB0\xD0\xB4\xD1\x8C \xF0\x9F\x90\x98")},
      {"string with nul", std::string("a\0b", 3)},
      {"string long", std::string(200000, 'x')},
  };
  // Used on the live store and again on the reopened one. The fallbacks 12345 and "default" match
  // no value in the table, so a getter that returns its default cannot pass. A failed ASSERT
  // leaves this lambda alone, and the loop goes on with the next case.
  auto check = [](const KeyValueStore& s, const RoundTrip& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s.HasKey(c.name));
    if (auto* i = std::get_if<int>(&c.value)) {
      EXPECT_EQ(s.GetInt(c.name, 12345), *i);
    } else if (auto* f = std::get_if<float>(&c.value)) {
      // Exact equality is intended, with no tolerance: a float has to come back with the same
      // value, including the smallest subnormal, which careless conversion would turn into zero.
      EXPECT_EQ(s.GetFloat(c.name, 12345.f), *f);
    } else {
      EXPECT_EQ(s.GetString(c.name, "default"), std::get<std::string>(c.value));
    }
  };

  LogCapture log;
  KeyValueStore& store = KeyValueStore::Instance();
  ASSERT_TRUE(store.IsOpen());
  EXPECT_EQ(store.File(), Prefs());
  for (const auto& c : cases) {
    // The visitor is instantiated once for each alternative of Stored, and if constexpr keeps just
    // the setter for that type. decay_t strips the const reference first, as the is_same_v tests
    // would otherwise match nothing.
    bool ok = std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) return store.SetInt(c.name, v);
          if constexpr (std::is_same_v<T, float>) return store.SetFloat(c.name, v);
          if constexpr (std::is_same_v<T, std::string>) return store.SetString(c.name, v);
        },
        c.value);
    EXPECT_TRUE(ok) << c.name;
  }
  for (const auto& c : cases) check(store, c);

  // A new process would see the same values: read them back from the file alone.
  KeyValueStore::ResetInstance();
  ASSERT_TRUE(fs::exists(Prefs()));
  // The earlier reference belongs to the instance that was reset, so the second pass has to go
  // through this new one.
  KeyValueStore& reopened = KeyValueStore::Instance();
  for (const auto& c : cases) check(reopened, c);
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.Text();
}

TEST_F(StorageTest, WrongTypeAndMissingKeysReadAsTheDefault) {
  LogCapture log;
  {
    // The inner scope closes this store before the reads begin, so they test the types recorded in
    // the file and not those remembered by the object that wrote them.
    KeyValueStore store(Prefs());
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "7");
    store.SetString("si", "5");
    // A key rewritten with another type takes the new type only.
    store.SetInt("changed", 1);
    store.SetString("changed", "now text");
  }
  // def and expect must hold the same alternative: the getter is picked from def, and std::get on
  // expect throws for any other type. The row {"si", -2, -2} asks for an int where the text "5" is
  // stored and must get -2, not 5.
  struct Read {
    const char* key;
    Stored def;     // its type picks the getter
    Stored expect;
  };
  const Read reads[] = {
      {"i", 9.0f, 9.0f},
      {"i", std::string("d"), std::string("d")},
      {"f", 3, 3},
      {"f", std::string(), std::string()},
      {"s", 4, 4},
      {"s", 1.5f, 1.5f},
      {"si", -2, -2},  // text that looks like a number is still text
      {"missing", 8, 8},
      {"missing", -0.25f, -0.25f},
      {"missing", std::string("none"), std::string("none")},
      {"changed", 6, 6},
      {"changed", std::string("x"), std::string("now text")},
  };
  KeyValueStore store(Prefs());
  for (const auto& r : reads) {
    SCOPED_TRACE(r.key);
    if (auto* i = std::get_if<int>(&r.def)) {
      EXPECT_EQ(store.GetInt(r.key, *i), std::get<int>(r.expect));
    } else if (auto* f = std::get_if<float>(&r.def)) {
      EXPECT_EQ(store.GetFloat(r.key, *f), std::get<float>(r.expect));
    } else {
      EXPECT_EQ(store.GetString(r.key, std::get<std::string>(r.def)), std::get<std::string>(r.expect));
    }
  }
  // The mismatched reads above must not have converted or removed the value, so the right getter
  // still finds 5.
  EXPECT_EQ(store.GetInt("i"), 5);
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(StorageTest, KeysWithSpacesQuotesAndSqlAreJustKeys) {
  // Each key's value is its position plus 100, so keys that get mixed up show as a wrong number.
  // If keys were cut at a zero byte, the one at position 8 would become "nul", be overwritten by
  // position 9, and read 109 where 108 is expected.
  const std::vector<std::string> keys = {
      "with space",
      "it's",
      "\"quoted\"",
      "'; DROP TABLE kv; --",
      "x'); DELETE FROM kv; --",
      "%",
      "_",
      "",
      std::string("nul\0inside", 10),
      "nul",
      "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
  };
  {
    KeyValueStore store(Prefs());
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store.SetInt(keys[i], static_cast<int>(i) + 100));
    // Taken as a LIKE pattern, this key would match the whole table, and the reads below would
    // then fall back to -1.
    store.DeleteKey("%");  // must not act as a pattern
  }
  KeyValueStore store(Prefs());
  ASSERT_TRUE(store.IsOpen());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "%") {
      EXPECT_FALSE(store.HasKey(keys[i]));
      continue;
    }
    // Stored values run from 100 to 110, so the fallback -1 can only mean that the key was not
    // found as an int.
    EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
  }
  // "it" is what would be left of "it's" if the quote ended the key.
  EXPECT_FALSE(store.HasKey("it"));
}

TEST_F(StorageTest, HasKeyDeleteKeyAndDeleteAllPersist) {
  LogCapture log;
  {
    // The test opens the file three times: the first store deletes one key, the second checks that
    // and deletes the rest, and the third checks that nothing came back.
    KeyValueStore store(Prefs());
    store.SetInt("a", 1);
    store.SetString("b", "two");
    store.SetFloat("c", 3.0f);
    EXPECT_TRUE(store.HasKey("a"));
    store.DeleteKey("a");
    // Deleting an absent key counts as an ordinary call: it must not log an error, which the count
    // at the end of the test covers.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_TRUE(store.HasKey("b"));
    store.Save();
  }
  {
    KeyValueStore store(Prefs());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetString("b"), "two");
    EXPECT_EQ(store.GetFloat("c"), 3.0f);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
  }
  KeyValueStore store(Prefs());
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  // DeleteAll has to leave a store that can still be written to, not just an empty one.
  EXPECT_TRUE(store.SetInt("after", 4));
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(StorageTest, AWriteIsOnDiskWhenItReturns) {
  // No store is open in the parent at this point, which matters because an SQLite connection must
  // not be carried across a fork. The child opens its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store(Prefs());
    const bool ok = store.SetInt("stars", 42) && store.SetString("name", "Pip");
    _exit(ok ? 0 : 1);  // no destructors, no close: only what the write itself made durable remains
  }
  int status = 0;
  // Waiting for the child orders the two processes: the parent opens the file after the child has
  // gone.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this check must come before WEXITSTATUS is
  // read.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  KeyValueStore store(Prefs());
  EXPECT_EQ(store.GetInt("stars"), 42);
  EXPECT_EQ(store.GetString("name"), "Pip");
}

// While the store is open, another reader (the game's other process, a test) sees every write;
// once it is closed, its one file holds everything, to be copied or moved aside by itself.
TEST_F(StorageTest, AnOpenStoreIsReadByOthersAndAtRestIsOneFile) {
  {
    KeyValueStore store(Prefs());
    ASSERT_TRUE(store.SetString("picture0Key", "shot.jpg"));
    {
      // A second connection to the same file while the first is still open. It can see the value
      // only if the write was committed and the first store holds no lock that keeps readers out.
      KeyValueStore peek(Prefs());
      EXPECT_EQ(peek.GetString("picture0Key"), "shot.jpg");
    }
    ASSERT_TRUE(store.SetStrings({{"picture1Key", "two.jpg"}, {"picture1KeyGameState", "two.json"}}));
  }
  // Closing must leave no journal or other side file behind. The copy below takes the main file
  // alone, and values still waiting in a side file would be missing from it.
  EXPECT_EQ(Listing(root_), std::set<std::string>{"preferences.sqlite"});
  outside_ = MakeTempFolder("zoravel-outside");
  ASSERT_FALSE(outside_.empty());
  fs::copy_file(Prefs(), outside_ / "copy.sqlite");
  KeyValueStore copy(outside_ / "copy.sqlite");
  EXPECT_EQ(copy.GetString("picture0Key"), "shot.jpg");
  EXPECT_EQ(copy.GetString("picture1KeyGameState"), "two.json");
}

// The bytes of a store file with 200 entries, big enough to span several pages, and where its key
// index starts (page number, page size).
struct ValidStore {
  std::string bytes;
  // Stays 0 if the query fails, which the test rejects by requiring a page above 1.
  int indexRootPage = 0;
  int pageSize = 0;
};

// Fills a store, closes it so that the file is complete, asks SQLite itself for the layout, then
// keeps the bytes and deletes the file so that it does not linger in the data folder.
ValidStore MakeValidStore(const fs::path& p) {
  {
    KeyValueStore store(p);
    // The values alone take 200 times 100, or 20000 bytes, so with 4096-byte pages they need at
    // least five pages.
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  ValidStore out;
  sqlite3* db = nullptr;
  if (sqlite3_open(p.c_str(), &db) == SQLITE_OK) {
    // Returns the first column of the first row, or 0 when the statement cannot be prepared or
    // gives no row. Finalizing a null statement does nothing, so the failing path needs no branch
    // of its own.
    auto scalar = [db](const char* sql) {
      sqlite3_stmt* s = nullptr;
      int v = 0;
      if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        v = sqlite3_column_int(s, 0);
      }
      sqlite3_finalize(s);
      return v;
    };
    out.indexRootPage = scalar("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kv'");
    out.pageSize = scalar("PRAGMA page_size");
  }
  // Called even when opening failed, because SQLite usually hands back a handle then too, and it
  // has to be released.
  sqlite3_close(db);
  out.bytes = ReadRaw(p);
  fs::remove(p);
  return out;
}

TEST_F(StorageTest, AnUnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  const ValidStore valid = MakeValidStore(root_ / "template.sqlite");
  const size_t page = static_cast<size_t>(valid.pageSize);
  // Page 1 holds the file header and the schema. The index has to start on a later page, or
  // damaging it would break the header as well and the case would no longer test the index alone.
  ASSERT_GT(valid.indexRootPage, 1);
  ASSERT_GT(valid.bytes.size(), 3 * page);
  std::string damagedTable = valid.bytes;
  // The noise covers everything after page 1, so the file keeps its length and still looks like a
  // database from its first page.
  const std::string noise = Garbage(damagedTable.size() - page, 7);
  damagedTable.replace(page, noise.size(), noise);  // header and schema intact, every other page broken
  // Only the key index is broken: reading the table alone would not notice.
  std::string damagedIndex = valid.bytes;
  // SQLite numbers pages from 1, so page n starts at (n - 1) times the page size. With an index
  // root at page 3 and 4096-byte pages, the noise would go to offset 8192.
  damagedIndex.replace(static_cast<size_t>(valid.indexRootPage - 1) * page, page, Garbage(page, 9));

  struct Case {
    const char* name;
    std::string bytes;
    bool corrupt;
  };
  const Case cases[] = {
      {"garbage bytes", Garbage(5000, 1), true},
      {"text file", "not a database at all\n", true},
      {"damaged pages", damagedTable, true},
      {"damaged index", damagedIndex, true},
      {"empty file", "", false},  // SQLite takes an empty file as a new store
  };
  const fs::path aside = root_ / "preferences.sqlite.corrupt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(Prefs(), ec);
    // A file set aside by the previous case would otherwise satisfy the existence check below, or
    // fail it for the empty file, which must not be set aside.
    fs::remove(aside, ec);
    WriteRaw(Prefs(), c.bytes);
    {
      LogCapture log;
      KeyValueStore store(Prefs());
      EXPECT_TRUE(store.IsOpen());
      // "key1" is in the store that both damaged files were made from, so this shows that the
      // replacement starts empty and takes nothing over from the broken file.
      EXPECT_FALSE(store.HasKey("key1"));
      EXPECT_EQ(log.Count(LogLevel::Error), c.corrupt ? 1 : 0) << log.Text();
      EXPECT_EQ(log.Contains("preferences.sqlite.corrupt"), c.corrupt) << log.Text();
      ASSERT_EQ(fs::exists(aside), c.corrupt);
      if (c.corrupt) {
        // The file set aside must match the damaged one byte for byte, so that whatever it still
        // holds is not lost.
        EXPECT_EQ(ReadRaw(aside), c.bytes);
      }
      EXPECT_TRUE(store.SetInt("fresh", 1));
    }
    LogCapture log;
    // A second opening shows that the replacement is a sound store on disk: the value is there and
    // nothing is reported as damaged again.
    KeyValueStore store(Prefs());
    EXPECT_EQ(store.GetInt("fresh"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
  }
}

TEST_F(StorageTest, WhenTheFileCannotBeMovedAsideValuesLiveInMemory) {
  const std::string garbage = Garbage(3000, 3);
  WriteRaw(Prefs(), garbage);
  // Occupies the very name the damaged file would be moved to, which leaves the store with neither
  // a usable file nor a way to clear its place.
  fs::create_directory(root_ / "preferences.sqlite.corrupt");
  WriteRaw(root_ / "preferences.sqlite.corrupt" / "keep", "x");  // a non-empty folder: rename onto it fails

  LogCapture log;
  KeyValueStore store(Prefs());
  EXPECT_FALSE(store.IsOpen());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("memory")) << log.Text();
  // Set, get and delete keep working on memory alone, so callers need no separate path for a store
  // that is not open.
  EXPECT_TRUE(store.SetInt("level", 3));
  EXPECT_EQ(store.GetInt("level"), 3);
  store.DeleteKey("level");
  EXPECT_FALSE(store.HasKey("level"));
  // With nowhere to move it, the unreadable file must stay exactly as found, neither overwritten
  // nor deleted.
  EXPECT_EQ(ReadRaw(Prefs()), garbage);
}

// A store that opens badly but is not damaged is never thrown away: the gallery it lists stays.
TEST_F(StorageTest, AStoreThatCannotBeOpenedButIsNotDamagedIsKept) {
  {
    KeyValueStore store(Prefs());
    ASSERT_TRUE(store.SetString("picture0Key", "shot.jpg"));
  }
  const std::string good = ReadRaw(Prefs());
  outside_ = MakeTempFolder("zoravel-outside");
  ASSERT_FALSE(outside_.empty());

  // arrange puts an obstacle in the way of the good store and undo takes it away, so that each
  // case begins from the same file and the file can be compared afterwards.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  // SQLite keeps its rollback journal beside the database under the same name with "-journal"
  // added. A non-empty folder there can be neither opened as a journal nor removed like one.
  const fs::path journal = root_ / "preferences.sqlite-journal";
  const fs::path elsewhere = outside_ / "elsewhere.sqlite";
  const Case cases[] = {
      {"a folder where the journal goes",
       [&] {
         fs::create_directory(journal);
         WriteRaw(journal / "keep", "x");
       },
       [&] { fs::remove_all(journal); }},
      {"a link in place of the store",
       [&] {
         fs::rename(Prefs(), elsewhere);
         fs::create_symlink(elsewhere, Prefs());
       },
       [&] {
         fs::remove(Prefs());
         fs::rename(elsewhere, Prefs());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    {
      LogCapture log;
      KeyValueStore store(Prefs());
      EXPECT_FALSE(store.IsOpen());
      // Falling back to memory is not a fresh start: the old values still exist on disk, and a
      // caller told otherwise could treat them as gone.
      EXPECT_FALSE(store.StartedFresh());
      EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Text();
      EXPECT_TRUE(log.Contains("memory only")) << log.Text();
      EXPECT_FALSE(fs::exists(root_ / "preferences.sqlite.corrupt"));
      EXPECT_TRUE(store.SetString("picture1Key", "new.jpg"));  // the game plays on, without storing
      EXPECT_EQ(store.GetString("picture1Key"), "new.jpg");
    }
    c.undo();
    // Comparing whole files shows that the refused opening wrote nothing, neither directly nor
    // through the link.
    EXPECT_EQ(ReadRaw(Prefs()), good);
    KeyValueStore again(Prefs());
    EXPECT_TRUE(again.IsOpen());
    EXPECT_EQ(again.GetString("picture0Key"), "shot.jpg");
    // This key was set while the store lived in memory, so it ended with that object and must not
    // turn up in the file.
    EXPECT_FALSE(again.HasKey("picture1Key"));
  }
}

TEST_F(StorageTest, AFreshStartIsToldAndAnEmptyFileIsLogged) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool fresh;
    const char* logged;  // a fragment of the one line that explains it, or "" for none
  };
  const Case cases[] = {
      {"no file yet", [] {}, true, ""},
      {"an empty file", [&] { WriteRaw(Prefs(), ""); }, true, "is empty"},
      {"a damaged file", [&] { WriteRaw(Prefs(), Garbage(4000, 5)); }, true, "moving it to"},
      {"a good store",
       [&] {
         KeyValueStore store(Prefs());
         store.SetInt("a", 1);
       },
       false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Both files go, so each case starts from an empty place and its arrange step alone decides
    // what the store finds.
    for (const char* f : {"preferences.sqlite", "preferences.sqlite.corrupt"}) fs::remove(root_ / f, ec);
    c.arrange();
    // Capturing starts after arrange, so messages from the store that prepares the good file are
    // not counted against the one under test.
    LogCapture log;
    KeyValueStore store(Prefs());
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.StartedFresh(), c.fresh);
    // Tests the first character: an empty fragment means that the opening must log no warning and
    // no error.
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    } else {
      EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
    }
  }
}

TEST_F(StorageTest, AFailedOrRefusedWriteKeepsThePreviousValue) {
  KeyValueStore store(Prefs());
  ASSERT_TRUE(store.SetInt("k", 1));
  ASSERT_TRUE(store.SetFloat("f", 1.5f));
  {
    LogCapture log;
    // NaN is refused with a warning before it can replace anything. SQLite turns a NaN into NULL
    // when it is bound, so it could not be read back as the float that was set.
    EXPECT_FALSE(store.SetFloat("f", std::nanf("")));
    EXPECT_EQ(store.GetFloat("f"), 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }

  // Someone else breaks the file under the open store: its writes now fail.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Prefs().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE kv", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The capture begins after the table is gone, so it counts the four calls that follow, one error
  // for each: two sets, DeleteKey and DeleteAll.
  LogCapture log;
  EXPECT_FALSE(store.SetInt("k", 2));
  EXPECT_FALSE(store.SetString("k", "two"));
  store.DeleteKey("k");
  store.DeleteAll();
  // The table no longer exists, so these answers come from memory. They show that a set or a
  // delete changes the remembered values only once the file has accepted it.
  EXPECT_EQ(store.GetInt("k"), 1);
  EXPECT_EQ(store.GetFloat("f"), 1.5f);
  EXPECT_EQ(log.Count(LogLevel::Error), 4) << log.Text();
}

TEST_F(StorageTest, SeveralStringsAreStoredTogetherOrNotAtAll) {
  {
    KeyValueStore store(Prefs());
    ASSERT_TRUE(store.SetStrings({{"slot", "a.jpg"}, {"slot_state", "a.json"}}));
    // Someone else makes the file refuse one of the keys: the whole write is refused.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Prefs().c_str(), &other), SQLITE_OK);
    // The trigger aborts the insert of "slot_state" and lets "slot" through, so the batch fails
    // partway. Storing "slot" must then be undone, which a separate commit for each key would not
    // do.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'slot_state' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    LogCapture log;
    EXPECT_FALSE(store.SetStrings({{"slot", "b.jpg"}, {"slot_state", "b.json"}}));
    // The refused batch is reported once as a whole, not once for each string in it.
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(store.GetString("slot"), "a.jpg") << "the first key is not stored alone";
    EXPECT_EQ(store.GetString("slot_state"), "a.json");
    EXPECT_TRUE(store.SetString("other", "x")) << "the store goes on after the refused write";
  }
  // The checks above could be answered from memory. Reopening confirms that the file holds the
  // same values, with nothing left over from the refused batch.
  KeyValueStore reopened(Prefs());
  EXPECT_EQ(reopened.GetString("slot"), "a.jpg");
  EXPECT_EQ(reopened.GetString("slot_state"), "a.json");
  EXPECT_EQ(reopened.GetString("other"), "x");
}

// What another reader of the file finds under a key ("" when it is not there): only what is committed.
std::string Committed(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value;
  // Opened read-only, so looking at the file can neither create it nor change what the test is
  // measuring.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sval FROM kv WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      // With length -1 the key is bound up to its first zero byte, which suits the plain keys used
      // here. SQLITE_TRANSIENT makes SQLite take its own copy.
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // A NULL column gives a null pointer, which must not be turned into a string. Such a row
      // reads as "" just as an absent one does.
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    // The statement is finalized before the connection closes, because sqlite3_close refuses while
    // a statement is still outstanding.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

// Strings prepared ahead are stored by the SetStrings of the same values and by nothing else: they
// are not read nor committed before it, and a write that comes between is stored by itself, at
// once, without them; the SetStrings after it still stores all of them.
TEST_F(StorageTest, PreparedStringsAreStoredOnlyByTheirSetStringsAndNeverJoinAnotherWrite) {
  using Values = std::vector<std::pair<std::string, std::string>>;
  // The same object goes to PrepareStrings and later to SetStrings, so the two calls match exactly
  // in keys, values and order.
  const Values slot{{"slot", "b.jpg"}, {"slot_state", "b.json"}};
  struct Case {
    const char* between;
    std::function<void(KeyValueStore&)> act;
    // Expected in the file right after act, before the closing SetStrings. Writing "slot" as
    // "c.jpg", for example, must show "c.jpg" at once, while the later SetStrings still turns it
    // into "b.jpg".
    std::string slotThen, keepThen;  // what another reader finds after it
  };
  const Case cases[] = {
      {"nothing", [](KeyValueStore&) {}, "a.jpg", "k"},
      {"another key written", [](KeyValueStore& s) { EXPECT_TRUE(s.SetString("keep", "k2")); }, "a.jpg", "k2"},
      {"the same key written", [](KeyValueStore& s) { EXPECT_TRUE(s.SetString("slot", "c.jpg")); }, "c.jpg", "k"},
      {"an int written", [](KeyValueStore& s) { EXPECT_TRUE(s.SetInt("count", 3)); }, "a.jpg", "k"},
      {"a key deleted", [](KeyValueStore& s) { s.DeleteKey("keep"); }, "a.jpg", ""},
      {"everything deleted", [](KeyValueStore& s) { s.DeleteAll(); }, "", ""},
      {"other strings set",
       [](KeyValueStore& s) { EXPECT_TRUE(s.SetStrings({{"slot", "d.jpg"}, {"slot_state", "d.json"}})); }, "d.jpg",
       "k"},
      {"other strings prepared", [](KeyValueStore& s) { s.PrepareStrings({{"slot", "e.jpg"}}); }, "a.jpg", "k"},
      {"the prepared dropped", [](KeyValueStore& s) { s.DropPrepared(); }, "a.jpg", "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    fs::remove(Prefs());
    {
      KeyValueStore store(Prefs());
      ASSERT_TRUE(store.SetStrings({{"slot", "a.jpg"}, {"slot_state", "a.json"}}));
      ASSERT_TRUE(store.SetString("keep", "k"));
      store.PrepareStrings(slot);
      EXPECT_EQ(store.GetString("slot"), "a.jpg") << "nothing prepared is read before it is stored";
      c.act(store);
      // Read through a separate connection while the store is open. If the write in between had
      // joined the prepared strings, "b.jpg" would show here; if it had been left uncommitted with
      // them, its own value would be missing.
      EXPECT_EQ(Committed(Prefs(), "slot"), c.slotThen);
      EXPECT_EQ(Committed(Prefs(), "keep"), c.keepThen);
      // Counts errors from the final SetStrings alone. It has to succeed whether the preparation
      // is still pending, was replaced by another or was dropped.
      LogCapture log;
      ASSERT_TRUE(store.SetStrings(slot));
      EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
      EXPECT_EQ(store.GetString("slot"), "b.jpg");
      EXPECT_EQ(Committed(Prefs(), "slot_state"), "b.json");
      EXPECT_TRUE(store.SetString("after", "x")) << "no transaction is left open";
    }
    KeyValueStore reopened(Prefs());
    EXPECT_EQ(reopened.GetString("slot"), "b.jpg");
    EXPECT_EQ(reopened.GetString("slot_state"), "b.json");
    // SetStrings stores "slot" and "slot_state" and nothing else, so "keep" must still be as the
    // step in between left it.
    EXPECT_EQ(reopened.GetString("keep"), c.keepThen);
    EXPECT_EQ(reopened.GetString("after"), "x");
  }
}

// A program stopped between PrepareStrings and its SetStrings leaves the store as it was before.
TEST_F(StorageTest, PreparedStringsAreLostWithAStopBeforeTheirSetStrings) {
  {
    KeyValueStore store(Prefs());
    ASSERT_TRUE(store.SetStrings({{"slot", "a.jpg"}, {"slot_state", "a.json"}}));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store(Prefs());
    store.PrepareStrings({{"slot", "b.jpg"}, {"slot_state", "b.json"}});
    // The exit code reports just that the child had a real file open. Without that, the unchanged
    // values would prove nothing about the preparation.
    _exit(store.IsOpen() ? 0 : 1);  // no destructors, no close
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  KeyValueStore store(Prefs());
  EXPECT_EQ(store.GetString("slot"), "a.jpg");
  EXPECT_EQ(store.GetString("slot_state"), "a.json");
  // The abandoned preparation must not leave a lock or a half-done transaction that would block
  // later writes.
  EXPECT_TRUE(store.SetString("slot", "c.jpg"));
}

// ---- the data folder ----

TEST_F(StorageTest, PathsAreConfinedToTheDataFolder) {
  outside_ = MakeTempFolder("zoravel-outside");
  ASSERT_FALSE(outside_.empty());
  fs::create_directory(root_ / "sub");
  // Two links inside the root: "escape" leads out of it and "alias" leads to a folder within it.
  // Together they show that confinement depends on where a path ends up, not on whether it passes
  // through a link.
  fs::create_symlink(outside_, root_ / "escape");
  fs::create_symlink(root_ / "sub", root_ / "alias");

  struct Case {
    std::string path;
    bool inside;
  };
  // The last path has an explicit length of 14 so that its zero byte and the rest are kept. Cut at
  // the zero it would read as "a.txt" and look harmless, so it must be refused whole. The root
  // itself is refused too, since these calls work on files below it.
  const Case cases[] = {
      {"a.txt", true},
      {"sub/a.txt", true},
      {"new/deeper/a.txt", true},
      {"sub/../b.txt", true},
      {"alias/c.txt", true},  // a symlink that stays inside
      {(root_ / "d.txt").string(), true},
      {"../x", false},
      {"sub/../../x", false},
      {"/etc/passwd", false},
      {"", false},
      {".", false},
      {"sub/..", false},
      {root_.string(), false},
      {root_.string() + "-evil/x", false},  // shares the root's name as a prefix, but is beside it
      {"escape", false},
      {"escape/x", false},
      {std::string("a.txt\0/../../x", 14), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.path + "\"");
    EXPECT_EQ(DataFolder::IsInside(c.path), c.inside);
    LogCapture log;
    const auto resolved = DataFolder::Resolve(c.path);
    ASSERT_EQ(resolved.has_value(), c.inside);
    EXPECT_EQ(DataFolder::WriteFile(c.path, "hello"), c.inside);
    EXPECT_EQ(DataFolder::Exists(c.path), c.inside);
    const auto read = DataFolder::ReadFile(c.path);
    EXPECT_EQ(read.value_or("<none>"), c.inside ? "hello" : "<none>");
    if (c.inside) {
      EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.Text();
      EXPECT_TRUE(fs::exists(*resolved));
      // Written with its folder's sync left to the caller: the same bytes, the same confinement.
      EXPECT_TRUE(DataFolder::WriteFile(c.path, "again", DataFolder::FolderSync::Later));
      EXPECT_EQ(DataFolder::ReadFile(c.path).value_or("<none>"), "again");
      // The parent of a resolved path is absolute, so SyncFolder has to accept absolute folders
      // within the root as well as relative ones.
      EXPECT_TRUE(DataFolder::SyncFolder(resolved->parent_path()));
      // Removing the file also clears the way for later cases, since Exists would otherwise be
      // true for a name that an earlier case had written.
      EXPECT_TRUE(DataFolder::DeleteFile(c.path));
      EXPECT_FALSE(fs::exists(*resolved));
    } else {
      // Four calls were made since the capture began: Resolve, WriteFile, Exists and ReadFile.
      // Each refusal has to leave its own warning, hence at least 4.
      EXPECT_GE(log.Count(LogLevel::Warning), 4) << log.Text();
      EXPECT_FALSE(DataFolder::WriteFile(c.path, "hello", DataFolder::FolderSync::Later));
      EXPECT_FALSE(DataFolder::DeleteFile(c.path));
      EXPECT_FALSE(DataFolder::CreateFolder(c.path));
    }
  }
  // A folder synced: the root itself or one inside it, never one outside; a missing one is said.
  const Case folders[] = {{"", true},         {".", true},        {root_.string(), true}, {"sub", true},
                          {"alias", true},    {"escape", false},  {"../x", false},        {outside_.string(), false},
                          {"missing", false}, {"/etc", false}};
  // Unlike the file calls above, SyncFolder accepts the root, written as "", "." or its full path,
  // because files directly in the root need their folder synced too.
  for (const auto& c : folders) {
    SCOPED_TRACE("folder \"" + c.path + "\"");
    LogCapture log;
    EXPECT_EQ(DataFolder::SyncFolder(c.path), c.inside);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), c.inside ? 0 : 1) << log.Text();
  }
  // Checked after all the refused calls, several of which aimed through the "escape" link or at
  // this folder itself: nothing may have been created in it.
  EXPECT_TRUE(fs::is_empty(outside_));
  EXPECT_TRUE(fs::exists("/etc/passwd"));
}

TEST_F(StorageTest, AFileLargerThanItsLimitIsNotRead) {
  // A sparse 3 GB file: refused from its size alone, before a byte of it is read.
  {
    std::ofstream make(root_ / "huge.jpg", std::ios::binary);
  }
  // Resizing extends the file without writing its contents, so it takes little real space where
  // sparse files are supported. The ull suffix is needed because 3 shifted by 30 is 3221225472,
  // more than a 32-bit int can hold.
  fs::resize_file(root_ / "huge.jpg", 3ull << 30);
  WriteRaw(root_ / "small.json", "0123456789");

  struct Case {
    const char* file;
    std::uintmax_t limit;
    bool read;
  };
  // The limit is inclusive: the 10 bytes of small.json are read with a limit of 10 and refused
  // with 9.
  const Case cases[] = {
      {"huge.jpg", DataFolder::kDefaultReadLimit, false},
      {"small.json", 10, true},
      {"small.json", 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " within " + std::to_string(c.limit));
    LogCapture log;
    const auto bytes = DataFolder::ReadFile(c.file, c.limit);
    EXPECT_EQ(bytes.has_value(), c.read);
    EXPECT_EQ(log.Contains("not read"), !c.read) << log.Text();
  }
}

TEST_F(StorageTest, WriteFileReplacesWholeOrNotAtAll) {
  ASSERT_TRUE(DataFolder::WriteFile("state.json", "old"));
  ASSERT_TRUE(DataFolder::WriteFile("state.json", "new"));
  EXPECT_EQ(DataFolder::ReadFile("state.json").value_or(""), "new");
  ASSERT_TRUE(DataFolder::CreateFolder("album/2024"));
  ASSERT_TRUE(DataFolder::CreateFolder("album/2024"));  // already there
  ASSERT_TRUE(DataFolder::WriteFile("album/2024/keep.txt", "kept"));
  // Deleting a file that is not there counts as success, since the wanted state already holds,
  // even when its folder is missing too.
  EXPECT_TRUE(DataFolder::DeleteFile("never/was.txt"));
  {
    LogCapture log;
    EXPECT_FALSE(DataFolder::DeleteFile("album"));  // folders are not files
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  // Taken once the setup is complete, this is what the folder must still look like after each
  // failed write.
  const std::set<std::string> before = Listing(root_);

  struct Case {
    const char* name;
    const char* target;
  };
  // These targets all lie inside the root, so they get past confinement and fail while writing.
  // That is why one error is expected for each, where a refused path gives warnings.
  const Case failing[] = {
      {"target is a folder", "album/2024"},
      {"parent is a file", "state.json/inner.txt"},
      {"grandparent is a file", "album/2024/keep.txt/x/y.txt"},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(DataFolder::WriteFile(c.target, "replacement"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Text();
    EXPECT_EQ(Listing(root_), before);  // no temporary file left behind
    EXPECT_EQ(DataFolder::ReadFile("state.json").value_or(""), "new");
    EXPECT_EQ(DataFolder::ReadFile("album/2024/keep.txt").value_or(""), "kept");
  }
  LogCapture log;
  // Reading a folder or a missing file gives no value and no error in the log: callers are
  // expected to meet this in normal use.
  EXPECT_FALSE(DataFolder::ReadFile("album/2024").has_value());
  EXPECT_FALSE(DataFolder::ReadFile("nothing.txt").has_value());
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(StorageTest, ListingAFolderAndStampingFilesInOrder) {
  ASSERT_TRUE(DataFolder::WriteFile("b.txt", "bb"));
  ASSERT_TRUE(DataFolder::WriteFile("a.txt", "a"));
  ASSERT_TRUE(DataFolder::CreateFolder("sub"));
  ASSERT_TRUE(DataFolder::WriteFile("sub/c.txt", "ccc"));
  fs::create_symlink(root_ / "a.txt", root_ / "link.txt");
  auto entries = DataFolder::List();
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // The names come sorted, although b.txt was written first, and the list does not descend: sub is
  // in it but sub/c.txt is not. The checks by index below rely on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "link.txt", "sub"}));
  EXPECT_TRUE(entries[0].isFile);
  EXPECT_EQ(entries[1].size, 2u);
  EXPECT_FALSE(entries[2].isFile) << "a link is never taken for a file";
  EXPECT_FALSE(entries[3].isFile);
  ASSERT_EQ(DataFolder::List("sub").size(), 1u);
  // A missing folder and a refused one both give an empty list, so callers can loop over the
  // result without checking first.
  EXPECT_TRUE(DataFolder::List("missing").empty());
  EXPECT_TRUE(DataFolder::List("..").empty()) << "outside the data folder";

  // Files stamped one after the other keep that order, however coarse the file system's clock.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(DataFolder::Stamp("b.txt"));
    ASSERT_TRUE(DataFolder::Stamp("a.txt"));
    EXPECT_LT(fs::last_write_time(root_ / "b.txt"), fs::last_write_time(root_ / "a.txt"));
  }
  const auto now = fs::file_time_type::clock::now();
  // Guards against keeping the order with made-up old times. If a stamp was pushed slightly ahead
  // of the clock, the difference is negative and the check still holds.
  EXPECT_LT(now - fs::last_write_time(root_ / "a.txt"), std::chrono::minutes(1)) << "stamped with the time of now";
  EXPECT_FALSE(DataFolder::Stamp("../elsewhere.txt"));
}

}  // namespace
}  // namespace engine
