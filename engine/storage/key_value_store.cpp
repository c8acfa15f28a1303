#include "engine/storage/key_value_store.h"

#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The type column; stored in the file, so these numbers never change.
enum : int { kTypeInt = 1, kTypeFloat = 2, kTypeString = 3 };

// Durability: synchronous=FULL, every statement its own autocommit transaction (SetStrings: one
// transaction for all its values, which PrepareStrings may have begun and written ahead): a write is
// on the disk when it returns.
// Where syncs wait for a disk, the journal is a write-ahead log: a commit appends its pages to the log
// and syncs the log once, where a rollback journal syncs the journal twice, its folder and the database
// (four waits for the disk for every picture the child saves). The log goes back into the database
// when the last connection closes, so the store is still one file at rest, and a log left by a killed
// game is taken in when the store is opened again. In the browser the data folder lives in memory and
// is copied to the browser's storage file by file: there the rollback journal (journal_mode=DELETE)
// stays, so that no copy ever holds a database without the log that completes it, and no
// shared-memory index is asked of a platform whose SQLite cannot always provide one.
constexpr const char* kSetup =
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT);";
constexpr const char* kSelectAll = "SELECT key, type, ival, fval, sval FROM kv";
constexpr const char* kPut = "INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kDelete = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kv";
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
constexpr int kBusyTimeoutMs = 1000;

std::mutex g_instanceMutex;
std::unique_ptr<KeyValueStore> g_instance;

// Only SQLite's own verdict that the file is damaged, or is no store at all, lets a store be moved
// aside. Anything else (an I/O error, a busy or locked file, a full disk, a file that cannot be opened)
// says nothing against the file, and a good gallery must never be thrown away for it.
bool IsDamaged(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// An I/O error may pass (a disk waking up, another process finishing a write): try again a few times.
constexpr int kOpenAttempts = 3;
constexpr auto kRetryPause = std::chrono::milliseconds(40);

std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* p = sqlite3_column_text(s, column);
  int n = sqlite3_column_bytes(s, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// Runs a prepared statement that returns no rows; leaves it ready for the next use.
int Run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindKey(sqlite3_stmt* s, const std::string& key) {
  return sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

KeyValueStore& KeyValueStore::Instance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = std::make_unique<KeyValueStore>(DataFolder::Root() / "preferences.sqlite");
  return *g_instance;
}

void KeyValueStore::ResetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  g_instance.reset();
}

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
  std::lock_guard<std::mutex> lock(mutex_);
  Open();
}

KeyValueStore::~KeyValueStore() {
  std::lock_guard<std::mutex> lock(mutex_);
  Close();
}

bool KeyValueStore::Open() {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file_, ec);
  if (fs::is_symlink(status)) {
    // The store is never written through a link: it could lead anywhere outside the data folder.
    Log::Error("KeyValueStore: ", file_.string(), " is a link, not a file; it is left alone and values are kept in",
               " memory only for this session");
    return false;
  }
  const bool existed = fs::exists(status);
  if (existed && fs::is_regular_file(status) && fs::file_size(file_, ec) == 0 && !ec) {
    Log::Warn("KeyValueStore: ", file_.string(), " is empty; starting a fresh store in it");
    startedFresh_ = true;
  } else if (!existed) {
    startedFresh_ = true;
  }

  std::string why;
  int rc = SQLITE_OK;
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    rc = OpenFile(why);
    if (rc == SQLITE_OK) return true;
    Close();
    cache_.clear();
    if (IsDamaged(rc) || !existed) break;
    if (attempt < kOpenAttempts) std::this_thread::sleep_for(kRetryPause);
  }
  if (!IsDamaged(rc)) {
    startedFresh_ = false;
    Log::Error("KeyValueStore: cannot open ", file_.string(), " (", why, existed ? "; tried " : "",
               existed ? std::to_string(kOpenAttempts) + " times" : std::string(),
               "); the file is left as it is and values are kept in memory only for this session");
    return false;
  }
  fs::path aside = file_;
  aside += ".corrupt";
  Log::Error("KeyValueStore: ", file_.string(), " cannot be read as a store (", why, "); moving it to ",
             aside.string(), " and starting afresh");
  if (!MoveAside()) {
    Log::Error("KeyValueStore: cannot move ", file_.string(),
               " aside; values are kept in memory only for this session");
    return false;
  }
  rc = OpenFile(why);
  if (rc == SQLITE_OK) {
    startedFresh_ = true;
    return true;
  }
  Close();
  cache_.clear();
  Log::Error("KeyValueStore: cannot start a fresh store at ", file_.string(), " (", why,
             "); values are kept in memory only for this session");
  return false;
}

int KeyValueStore::OpenFile(std::string& why) {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);

  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  auto failed = [&](int code) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return code == SQLITE_OK ? SQLITE_ERROR : code;
  };
  if (rc != SQLITE_OK) return failed(rc);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Catches damage that a plain read of the table would miss (a broken index, a torn page).
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(check);
  std::string verdict = rc == SQLITE_ROW ? Text(check, 0) : std::string();
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return failed(rc);
  if (verdict != "ok") {
    why = "integrity check: " + verdict;
    return SQLITE_CORRUPT;
  }

  const std::string wanted = Host::SyncsWaitForADisk() ? "wal" : "delete";
  sqlite3_stmt* mode = nullptr;
  rc = sqlite3_prepare_v2(db_, ("PRAGMA journal_mode=" + wanted).c_str(), -1, &mode, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(mode);
  const std::string journal = rc == SQLITE_ROW ? Text(mode, 0) : std::string();
  sqlite3_finalize(mode);
  if (rc != SQLITE_ROW) return failed(rc);
  // SQLite keeps the journal it had when the one asked for cannot be had: slower, as safe.
  if (journal != wanted)
    Log::Warn("KeyValueStore: ", file_.string(), " keeps its ", journal, " journal (", wanted, " was asked for)");

  rc = sqlite3_exec(db_, kSetup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(rc);

  sqlite3_stmt* all = nullptr;
  rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &all, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  int skipped = 0;
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    if (sqlite3_column_type(all, 0) != SQLITE_TEXT) {
      ++skipped;
      continue;
    }
    std::string key = Text(all, 0);
    const int type = sqlite3_column_int(all, 1);
    if (type == kTypeInt && sqlite3_column_type(all, 2) == SQLITE_INTEGER) {
      cache_[key] = static_cast<std::int64_t>(sqlite3_column_int64(all, 2));
    } else if (type == kTypeFloat && (sqlite3_column_type(all, 3) == SQLITE_FLOAT ||
                                      sqlite3_column_type(all, 3) == SQLITE_INTEGER)) {
      const double d = sqlite3_column_double(all, 3);
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        ++skipped;
        continue;
      }
      cache_[key] = static_cast<float>(d);
    } else if (type == kTypeString && sqlite3_column_type(all, 4) == SQLITE_TEXT) {
      cache_[key] = Text(all, 4);
    } else {
      ++skipped;
    }
  }
  sqlite3_finalize(all);
  if (rc != SQLITE_DONE) return failed(rc);
  if (skipped > 0) Log::Warn("KeyValueStore: ", file_.string(), ": ignored ", skipped, " unreadable entries");

  // Prepared once: a picture's slot is one transaction of a few writes, and preparing its
  // statements each time is a good part of SQLite's own work for it.
  for (auto [sql, stmt] : {std::pair{kPut, &put_}, std::pair{kDelete, &delete_}, std::pair{kDeleteAll, &deleteAll_},
                           std::pair{kBegin, &begin_}, std::pair{kCommit, &commit_}, std::pair{kRollback, &rollback_}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
  }
  return SQLITE_OK;
}

void KeyValueStore::Close() {
  prepared_.clear();  // closing the connection rolls its transaction back
  for (sqlite3_stmt** s : {&put_, &delete_, &deleteAll_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool KeyValueStore::MoveAside() {
  std::error_code ec;
  fs::path aside = file_;
  aside += ".corrupt";
  if (fs::exists(fs::symlink_status(file_, ec))) {
    fs::rename(file_, aside, ec);
    if (ec) {
      Log::Error("KeyValueStore: rename to ", aside.string(), " failed (", ec.message(), ")");
      return false;
    }
  }
  // A journal left beside the damaged file belongs to it; the fresh store must not pick it up.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path companion = file_;
    companion += suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::path companionAside = aside;
    companionAside += suffix;
    fs::rename(companion, companionAside, ec);
    if (ec) fs::remove(companion, ec);
    if (ec) {
      Log::Error("KeyValueStore: cannot clear ", companion.string(), " (", ec.message(), ")");
      return false;
    }
  }
  return true;
}

bool KeyValueStore::StartedFresh() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return startedFresh_;
}

bool KeyValueStore::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return db_ != nullptr;
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  const std::int64_t* v = std::get_if<std::int64_t>(&it->second);
  if (!v) return def;
  if (*v < INT_MIN || *v > INT_MAX) {
    Log::Warn("KeyValueStore: \"", key, "\" holds ", *v, ", beyond an int; reading the default");
    return def;
  }
  return static_cast<int>(*v);
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool KeyValueStore::SetInt(const std::string& key, int value) { return Put(key, static_cast<std::int64_t>(value)); }

bool KeyValueStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    Log::Warn("KeyValueStore: refused to store NaN under \"", key, "\"");
    return false;
  }
  return Put(key, value);
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) { return Put(key, value); }

int KeyValueStore::WriteLocked(const std::string& key, const Value& value) {
  int rc = BindKey(put_, key);
  if (rc == SQLITE_OK) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int(put_, 2, kTypeInt);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int64(put_, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      rc = sqlite3_bind_int(put_, 2, kTypeFloat);
      if (rc == SQLITE_OK) rc = sqlite3_bind_double(put_, 4, *f);
    } else {
      const std::string& s = std::get<std::string>(value);
      rc = sqlite3_bind_int(put_, 2, kTypeString);
      if (rc == SQLITE_OK) rc = sqlite3_bind_text64(put_, 5, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  if (rc == SQLITE_OK) return Run(put_);
  sqlite3_reset(put_);
  sqlite3_clear_bindings(put_);
  return rc;
}

bool KeyValueStore::Put(const std::string& key, Value value) {
  std::lock_guard<std::mutex> lock(mutex_);
  DropPreparedLocked();
  if (db_) {
    if (int rc = WriteLocked(key, value); rc != SQLITE_OK) {
      Log::Error("KeyValueStore: cannot store \"", key, "\" in ", file_.string(), " (", sqlite3_errstr(rc), ": ",
                 sqlite3_errmsg(db_), ")");
      return false;
    }
  }
  cache_[key] = std::move(value);
  if (db_) Host::DataWritten();
  return true;
}

bool KeyValueStore::SetStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The transaction PrepareStrings left open holds these values already: only its commit is left.
  const bool prepared = !prepared_.empty() && prepared_ == values;
  if (prepared) prepared_.clear();
  else DropPreparedLocked();
  if (db_) {
    int rc = prepared ? SQLITE_OK : Run(begin_);
    std::string failed;
    for (size_t i = 0; !prepared && rc == SQLITE_OK && i < values.size(); ++i)
      if ((rc = WriteLocked(values[i].first, Value(values[i].second))) != SQLITE_OK) failed = values[i].first;
    if (rc == SQLITE_OK) rc = Run(commit_);
    if (rc != SQLITE_OK) {
      Log::Error("KeyValueStore: cannot store ", values.size(), " values", failed.empty() ? "" : " (at \"" + failed + "\")",
                 " in ", file_.string(), " (", sqlite3_errstr(rc), ": ", sqlite3_errmsg(db_), "); none is stored");
      if (!sqlite3_get_autocommit(db_)) Run(rollback_);
      return false;
    }
  }
  for (const auto& [key, value] : values) cache_[key] = value;
  if (db_) Host::DataWritten();
  return true;
}

void KeyValueStore::PrepareStrings(const std::vector<std::pair<std::string, std::string>>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  DropPreparedLocked();
  if (!db_ || values.empty()) return;
  int rc = Run(begin_);
  for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) rc = WriteLocked(values[i].first, Value(values[i].second));
  if (rc != SQLITE_OK) {
    // Nothing is left open; the SetStrings to come writes the values again and says what fails.
    if (!sqlite3_get_autocommit(db_)) Run(rollback_);
    return;
  }
  prepared_ = values;
}

void KeyValueStore::DropPrepared() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropPreparedLocked();
}

void KeyValueStore::DropPreparedLocked() {
  if (prepared_.empty()) return;
  prepared_.clear();
  if (db_ && !sqlite3_get_autocommit(db_)) Run(rollback_);
}

bool KeyValueStore::HasKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cache_.count(key) != 0;
}

void KeyValueStore::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  DropPreparedLocked();
  if (db_) {
    int rc = BindKey(delete_, key);
    rc = rc == SQLITE_OK ? Run(delete_) : rc;
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(delete_);
      Log::Error("KeyValueStore: cannot delete \"", key, "\" from ", file_.string(), " (", sqlite3_errstr(rc), ": ",
                 sqlite3_errmsg(db_), ")");
      return;
    }
  }
  cache_.erase(key);
}

void KeyValueStore::DeleteAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropPreparedLocked();
  if (db_) {
    int rc = Run(deleteAll_);
    if (rc != SQLITE_OK) {
      Log::Error("KeyValueStore: cannot clear ", file_.string(), " (", sqlite3_errstr(rc), ": ", sqlite3_errmsg(db_),
                 ")");
      return;
    }
  }
  cache_.clear();
}

void KeyValueStore::Save() {}

}  // namespace engine
