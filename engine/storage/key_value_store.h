// The player's preferences: a small persistent key-value store on SQLite, read from memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Values are typed: an int, a float or a string. Reading a key with a getter of another type, or a key
// that is not there, gives the default. Every Set/Delete is on disk before it returns; reads come from
// an in-memory copy and never touch the file. Safe to call from any thread.
//
// A file that SQLite finds damaged, or that is no store at all, is moved aside to "<file>.corrupt"
// (logged) and a fresh store is started. Any other failure to open (an I/O error, after a few tries; a
// link in place of the file, which is never followed) leaves the file as it is and the store keeps its
// values in memory for the session (IsOpen() false); so does a fresh store that cannot be made.
class KeyValueStore {
 public:
  // The store of the process: "preferences.sqlite" in DataFolder::Root(), opened on first use.
  static KeyValueStore& Instance();
  // Closes the store of the process; the next Instance() opens it again (in the data root of then).
  // References obtained from Instance() before are no longer valid.
  static void ResetInstance();

  explicit KeyValueStore(std::filesystem::path file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // True while the values are backed by the file; false when working in memory only.
  bool IsOpen() const;
  const std::filesystem::path& File() const { return file_; }
  // True when this store began empty: a new or empty file, or one that replaced a damaged file. What
  // the store used to list (the gallery's slots) may then be found again from the data folder.
  bool StartedFresh() const;

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  // False (logged) when the value could not be stored; the previous value then stays.
  // NaN is refused by SetFloat. In memory-only mode values are kept for the session and true is returned.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  // Several strings at once, in one transaction: all of them are stored, or (logged, false) none
  // and every previous value stays. One sync to disk instead of one per key.
  bool SetStrings(const std::vector<std::pair<std::string, std::string>>& values);
  // Writes the strings inside a transaction left open, so that a SetStrings of the same values
  // later has only its commit left to do (SQLite's page work is done here, while the caller still
  // waits for something else). Nothing is stored, in the file or in what the getters read, until
  // that SetStrings; a crash before it loses the prepared values and nothing else. Any other write
  // in between (or a SetStrings of other values) first rolls the prepared transaction back, so no
  // write ever waits for one or joins it, and the later SetStrings then does the whole work. Only
  // one is kept: a second PrepareStrings replaces the first.
  void PrepareStrings(const std::vector<std::pair<std::string, std::string>>& values);
  // Rolls back what PrepareStrings left open (nothing when nothing is prepared).
  void DropPrepared();

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Every write is already durable when it returns; kept for callers that like to say so.
  void Save();

 private:
  using Value = std::variant<std::int64_t, float, std::string>;

  bool Open();
  int OpenFile(std::string& why);
  void Close();
  bool MoveAside();
  bool Put(const std::string& key, Value value);
  // Writes one value to the file (the lock held, the file open); an SQLite result code.
  int WriteLocked(const std::string& key, const Value& value);
  // Rolls back the prepared transaction, if one is open (the lock held).
  void DropPreparedLocked();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Value> cache_;
  bool startedFresh_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  // The values of the transaction PrepareStrings left open (empty when none is).
  std::vector<std::pair<std::string, std::string>> prepared_;
};

}  // namespace engine
