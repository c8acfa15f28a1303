// The player's data folder: the one place the game writes to (preferences, saved pictures, records).
// Every path handed in is confined to it; a path that leaves it is refused and logged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
 public:
  // Uses (and creates) this folder as the data root from now on. A relative path is taken from the
  // current directory. An empty path is refused (logged) and the root stays as it was.
  static void SetRoot(const std::filesystem::path& root);
  // The data root, absolute and with symlinks resolved. Without SetRoot it is SDL's per-user
  // preference folder, or ./zoravel-data (logged) when SDL cannot give one; computed on first use.
  static std::filesystem::path Root();

  // True only when p lies strictly inside the root, after lexical normalisation and resolution of the
  // symlinks among its existing parts. A relative p is taken from the root. The root itself, "",
  // ".." escapes and absolute paths elsewhere are outside.
  static bool IsInside(const std::filesystem::path& p);
  // The absolute, resolved path when it is inside, else nullopt (logged).
  static std::optional<std::filesystem::path> Resolve(const std::string& relativeOrAbsolute);

  // The functions below take a path relative to the root (or an absolute one inside it); a path outside
  // is refused and logged.

  // Nothing the game keeps in its data folder comes near this; a larger file is damage or an attack.
  static constexpr std::uintmax_t kDefaultReadLimit = 32u << 20;
  // The whole file, or nullopt (logged) when it is missing, cannot be read, or holds more than
  // maxBytes (checked before anything is read).
  static std::optional<std::string> ReadFile(const std::filesystem::path& p,
                                             std::uintmax_t maxBytes = kDefaultReadLimit);
  // Replaces the file atomically and durably: the bytes go to a temporary file in the same folder, which
  // is synced and renamed over the target, then the folder is synced. Missing parent folders are made.
  // On failure nothing is left behind, any old file is untouched, and false is returned (logged).
  // With FolderSync::Later the folder is not synced: the file's bytes are on the disk, its name is
  // once its folder is (SyncFolder, or the next durable write into the same folder), for files
  // that go to the disk together and need the one sync.
  enum class FolderSync { Now, Later };
  static bool WriteFile(const std::filesystem::path& p, std::string_view bytes, FolderSync folder = FolderSync::Now);
  // Syncs the folder itself: the names written into it are on the disk. False (logged) on failure.
  static bool SyncFolder(const std::filesystem::path& folder);
  // Renames a file over `to` (both inside the root) and syncs the folder of `to`: on a true return
  // the file is on the disk under its new name. False (logged) on failure, nothing moved.
  static bool MoveFile(const std::filesystem::path& from, const std::filesystem::path& to);
  // Removes a file (not a folder). A file that is not there counts as deleted.
  static bool DeleteFile(const std::filesystem::path& p);
  // Makes the folder and any missing parents; true when it exists afterwards.
  static bool CreateFolder(const std::filesystem::path& p);
  static bool Exists(const std::filesystem::path& p);

  // Sets the file's modification time to now, at the clock's full precision and always later than
  // the previous stamp of the process: files written one after another keep their order even where
  // the file system's own clock moves in coarse ticks. False (logged) when it cannot be set.
  static bool Stamp(const std::filesystem::path& p);

  struct Entry {
    std::string name;             // the file name alone
    bool isFile = false;          // a regular file (a link, even to a file, is not)
    std::uintmax_t size = 0;      // for a file
    std::int64_t modifiedNs = 0;  // last modification, nanoseconds on the file clock
  };
  // What lies directly in a folder of the data root ("" or "." for the root itself), by name.
  // Empty when the folder is missing; a folder outside the root is refused (logged).
  static std::vector<Entry> List(const std::filesystem::path& folder = {});
};

}  // namespace engine
