/*
 * Confines file operations to one root folder and makes writes durable. A caller's path is
 * resolved against the root, symlinks included, and comes back empty unless it lies strictly
 * inside; the public methods give up on an empty path. WriteFile fills a temporary file, syncs it
 * and renames it over the target, so a reader meets either the old contents or the new. The root
 * is shared by all calls, guarded by a mutex, and falls back to a default when nobody has set it.
 */
#include "engine/storage/data_folder.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/host.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Root() holds this while it runs DefaultRoot, so DefaultRoot and its helpers must not call
// Root(): a std::mutex cannot be locked twice by one thread.
std::mutex g_rootMutex;
fs::path g_root;  // empty until set or first asked for

// "a/b/" and "a/b" name the same place; keep the form without the trailing separator.
fs::path WithoutTrailingSeparator(fs::path p) {
  while (!p.empty() && !p.has_filename() && p.has_relative_path()) p = p.parent_path();
  // The has_relative_path test ends the loop at "/", whose parent is "/" again and would never
  // become empty.
  return p;
}

// Absolute, resolved through the symlinks of the parts that exist, lexically normal. Empty on failure.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return {};
  // weakly_canonical accepts a path whose last parts do not exist yet, as a file about to be
  // written needs, and still follows links in the part that does exist.
  fs::path out = fs::weakly_canonical(abs, ec);
  if (ec) return {};
  return WithoutTrailingSeparator(out.lexically_normal());
}

// Makes the folder and returns its resolved form; logs when it cannot be made.
fs::path PrepareRoot(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root, ec);
  std::error_code ignored;
  // What counts is whether a folder is there at the end; ec only supplies the reason for the log,
  // so the check uses its own error code.
  if (!fs::is_directory(root, ignored)) {
    Log::Error("data folder cannot be created: ", root.string(), " (", ec ? ec.message() : "not a folder", ")");
  }
  fs::path resolved = Resolved(root);
  // When resolving fails the lexical form is kept, so the caller still gets a root that is not
  // empty.
  return resolved.empty() ? WithoutTrailingSeparator(root.lexically_normal()) : resolved;
}

fs::path DefaultRoot() {
  if (char* pref = SDL_GetPrefPath("Zoravel", "Zoravel")) {
    fs::path p = pref;
    // SDL hands over ownership of the string; p has copied it by now.
    SDL_free(pref);
    if (!p.empty()) return PrepareRoot(p);
  }
  Log::Warn("no per-user data folder (", SDL_GetError(), "); using ./zoravel-data");
  std::error_code ec;
  fs::path local = fs::absolute("zoravel-data", ec);
  return PrepareRoot(ec ? fs::path("zoravel-data") : local);
}

// Compares whole components, not text: /data/save2 is not below /data/save, because save2 differs
// from save. The root itself gives false, since no component is left over after the loop.
bool StrictlyBelow(const fs::path& candidate, const fs::path& root) {
  auto c = candidate.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++c) {
    if (c == candidate.end() || *c != *r) return false;
  }
  return c != candidate.end();
}

// The resolved path when p is strictly inside the root; empty otherwise. Does not log.
fs::path Confine(const fs::path& p) {
  // An embedded NUL would cut the path short in system calls that take c_str(), so they would act
  // on another path than the one checked.
  if (p.empty() || p.native().find('\0') != std::string::npos) return {};
  const fs::path root = DataFolder::Root();
  fs::path resolved = Resolved(root / p);  // an absolute p replaces the root here
  // With the root /data, "a/../../etc" resolves to /etc and is refused, while the absolute path
  // /data/a is accepted.
  if (resolved.empty() || !StrictlyBelow(resolved, root)) return {};
  return resolved;
}

// The confined path for an operation, or empty with a log line naming the operation.
fs::path ConfineFor(const fs::path& p, const char* operation) {
  fs::path resolved = Confine(p);
  if (resolved.empty()) {
    Log::Warn("DataFolder::", operation, ": refused \"", p.string(), "\": not inside the data folder ",
              DataFolder::Root().string());
  }
  return resolved;
}

// Must be called before anything else that may change errno.
std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write may take only part of the bytes, so the loop moves on by what it took. An interrupted
    // call is repeated; on other errors errno is left for the caller to report.
    ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// 0, or the errno of the failure.
int SyncFolderNow(const fs::path& folder) {
  // Syncing a file does not cover its name: the entry that a rename changes belongs to the folder,
  // which needs an fsync of its own.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Saved before close, which may overwrite errno.
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot sync a folder; there is nothing better to do on them.
  return error == EINVAL || error == ENOTSUP ? 0 : error;
}

}  // namespace

void DataFolder::SetRoot(const fs::path& root) {
  if (root.empty()) {
    Log::Warn("DataFolder::SetRoot: empty path refused; the data folder stays as it was");
    return;
  }
  fs::path prepared = PrepareRoot(root);
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = prepared;
}

fs::path DataFolder::Root() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  // The default folder is made only if no root was set before the first use.
  if (g_root.empty()) g_root = DefaultRoot();
  return g_root;
}

bool DataFolder::IsInside(const fs::path& p) { return !Confine(p).empty(); }

std::optional<fs::path> DataFolder::Resolve(const std::string& relativeOrAbsolute) {
  fs::path resolved = ConfineFor(relativeOrAbsolute, "Resolve");
  if (resolved.empty()) return std::nullopt;
  return resolved;
}

std::optional<std::string> DataFolder::ReadFile(const fs::path& p, std::uintmax_t maxBytes) {
  fs::path target = ConfineFor(p, "ReadFile");
  if (target.empty()) return std::nullopt;
  std::error_code ec;
  fs::file_status st = fs::status(target, ec);
  if (!fs::exists(st)) {
    Log::Info("DataFolder::ReadFile: no file ", target.string());
    return std::nullopt;
  }
  if (!fs::is_regular_file(st)) {
    Log::Warn("DataFolder::ReadFile: not a file: ", target.string());
    return std::nullopt;
  }
  // A failed size query is let through, because the limit is checked again while reading; this
  // test spares reading a file already known to be too large.
  const std::uintmax_t size = fs::file_size(target, ec);
  if (!ec && size > maxBytes) {
    Log::Warn("DataFolder::ReadFile: ", target.string(), " holds ", size, " bytes, more than the ", maxBytes,
              " it may; not read");
    return std::nullopt;
  }
  std::ifstream in(target, std::ios::binary);
  if (!in) {
    Log::Error("DataFolder::ReadFile: cannot open ", target.string());
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 14];
  // The last read usually falls short and fails the stream, yet its bytes are in the buffer, so
  // gcount decides too: 20000 bytes arrive as 16384 and then 3616.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {  // it grew while being read
      Log::Warn("DataFolder::ReadFile: ", target.string(), " holds more than the ", maxBytes, " bytes it may; not read");
      return std::nullopt;
    }
  }
  // Reaching the end also sets failbit; only badbit marks a real read error.
  if (in.bad()) {
    Log::Error("DataFolder::ReadFile: read failed: ", target.string());
    return std::nullopt;
  }
  // An empty file gives an empty string, which differs from nullopt.
  return bytes;
}

bool DataFolder::WriteFile(const fs::path& p, std::string_view bytes, FolderSync folderSync) {
  fs::path target = ConfineFor(p, "WriteFile");
  if (target.empty()) return false;
  std::error_code ec;
  const fs::path folder = target.parent_path();
  fs::create_directories(folder, ec);
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) {
    Log::Error("DataFolder::WriteFile: cannot make the folder ", folder.string(),
               ec ? " (" + ec.message() + ")" : std::string());
    return false;
  }

  // A name no other writer (thread or process) picks at the same time.
  static std::atomic<unsigned> counter{0};
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    // The temporary file sits beside its target because rename cannot cross file systems. The
    // process id separates processes and the counter separates threads: save.json may become
    // .save.json.tmp-1234-0.
    temp = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)));
    // O_EXCL refuses a name that exists, such as one left by an earlier process with the same id;
    // then the next counter value is tried. Other errors end the attempts at once.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Log::Error("DataFolder::WriteFile: cannot create a temporary file in ", folder.string(), " (", ErrnoText(), ")");
    return false;
  }

  // Copies the reason first, since close and unlink may change errno. It runs only before the
  // rename has succeeded, so the target keeps its old contents.
  auto fail = [&](const char* what) {
    std::string reason = ErrnoText();
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    Log::Error("DataFolder::WriteFile: ", what, " failed for ", target.string(), " (", reason, ")");
    return false;
  };
  // The bytes must be synced before the rename, or a crash could leave the target's name on
  // incomplete data.
  if (!WriteAll(fd, bytes)) return fail("write");
  // The bytes and the size they give the file (all fdatasync waits for: the times can go unsynced).
  if (::fdatasync(fd) != 0) return fail("sync");
  int rc = ::close(fd);
  // Cleared before the result is checked, so that fail does not close a number another thread may
  // have been given since.
  fd = -1;
  if (rc != 0) return fail("close");
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename");
  // The contents are synced but the rename is not yet: after a crash the old file may be back
  // until the folder is synced. One SyncFolder can cover several such writes.
  if (folderSync == FolderSync::Later) {
    Host::DataWritten();
    return true;
  }
  // False here does not mean the old file is still there: the new contents are in place, but the
  // rename may not survive a power loss.
  if (int error = SyncFolderNow(folder)) {
    Log::Error("DataFolder::WriteFile: the folder could not be synced after writing ", target.string(), " (",
               std::strerror(error), ")");
    return false;
  }
  Host::DataWritten();
  return true;
}

bool DataFolder::SyncFolder(const fs::path& folder) {
  const fs::path root = Root();
  // ConfineFor refuses the root itself, so the root is recognised first, also when spelled as an
  // absolute path.
  fs::path target = folder.empty() || folder == "." ? root : Resolved(root / folder);  // the root itself, or
  if (target != root) target = ConfineFor(folder, "SyncFolder");                      // a folder inside it
  if (target.empty()) return false;
  if (int error = SyncFolderNow(target)) {
    Log::Error("DataFolder::SyncFolder: ", target.string(), " could not be synced (", std::strerror(error), ")");
    return false;
  }
  return true;
}

bool DataFolder::MoveFile(const fs::path& from, const fs::path& to) {
  const fs::path source = ConfineFor(from, "MoveFile");
  // A refused source skips the second check, so one refusal is logged, not two.
  const fs::path target = source.empty() ? fs::path() : ConfineFor(to, "MoveFile");
  if (target.empty()) return false;
  // An existing file at the destination is replaced.
  if (::rename(source.c_str(), target.c_str()) != 0) {
    Log::Error("DataFolder::MoveFile: cannot move ", source.string(), " to ", target.string(), " (", ErrnoText(), ")");
    return false;
  }
  if (int error = SyncFolderNow(target.parent_path())) {
    Log::Error("DataFolder::MoveFile: the folder could not be synced after moving ", source.string(), " to ",
               target.string(), " (", std::strerror(error), ")");
    return false;
  }
  Host::DataWritten();
  return true;
}

bool DataFolder::DeleteFile(const fs::path& p) {
  fs::path target = ConfineFor(p, "DeleteFile");
  if (target.empty()) return false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(target, ec);
  // A file that is not there counts as deleted, and the host is not told of a change.
  if (!fs::exists(st)) return true;
  if (fs::is_directory(st)) {
    Log::Warn("DataFolder::DeleteFile: refusing to delete a folder: ", target.string());
    return false;
  }
  fs::remove(target, ec);
  if (ec) {
    Log::Error("DataFolder::DeleteFile: cannot delete ", target.string(), " (", ec.message(), ")");
    return false;
  }
  Host::DataWritten();
  return true;
}

bool DataFolder::CreateFolder(const fs::path& p) {
  fs::path target = ConfineFor(p, "CreateFolder");
  if (target.empty()) return false;
  std::error_code ec;
  fs::create_directories(target, ec);
  std::error_code ignored;
  if (!fs::is_directory(target, ignored)) {
    Log::Error("DataFolder::CreateFolder: cannot make ", target.string(),
               ec ? " (" + ec.message() + ")" : std::string());
    return false;
  }
  return true;
}

bool DataFolder::Exists(const fs::path& p) {
  fs::path target = ConfineFor(p, "Exists");
  if (target.empty()) return false;
  // An error while looking gives false, the same as a missing file.
  std::error_code ec;
  return fs::exists(target, ec);
}

bool DataFolder::Stamp(const fs::path& p) {
  fs::path target = ConfineFor(p, "Stamp");
  if (target.empty()) return false;
  static std::mutex mutex;
  static bool stamped = false;
  static fs::file_time_type last;  // (the file clock's epoch may lie in the future: no default)
  fs::file_time_type when = fs::file_time_type::clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Times handed out in this process strictly rise, even when the clock stands still or steps
    // back: after a stamp at 5 µs, a clock reading of 3 µs gives 6 µs. The last time is shared by
    // all files, hence the lock.
    if (stamped) when = std::max(when, last + std::chrono::microseconds(1));
    last = when;
    stamped = true;
  }
  std::error_code ec;
  fs::last_write_time(target, when, ec);
  if (ec) {
    Log::Warn("DataFolder::Stamp: cannot set the time of ", target.string(), " (", ec.message(), ")");
    return false;
  }
  return true;
}

std::vector<DataFolder::Entry> DataFolder::List(const fs::path& folder) {
  fs::path target;
  if (folder.empty() || folder == ".") target = Root();
  else target = ConfineFor(folder, "List");
  std::vector<Entry> out;
  if (target.empty()) return out;
  std::error_code ec;
  // A folder that does not exist gives an empty list without a log line.
  if (!fs::is_directory(fs::symlink_status(target, ec))) return out;
  fs::directory_iterator it(target, ec);
  if (ec) {
    Log::Warn("DataFolder::List: cannot list ", target.string(), " (", ec.message(), ")");
    return out;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    Entry e;
    e.name = it->path().filename().string();
    std::error_code one;
    // Links are not followed: a link to a file is listed with isFile false and without size or
    // time. Errors of one entry go to their own code, so a file that vanishes meanwhile does not
    // end the listing.
    e.isFile = fs::is_regular_file(it->symlink_status(one));
    if (e.isFile) {
      e.size = fs::file_size(it->path(), one);
      if (one) e.size = 0;
      auto when = fs::last_write_time(it->path(), one);
      if (!one)
        e.modifiedNs = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count());
    }
    out.push_back(std::move(e));
  }
  // A failed increment also turns the iterator into the end, so ec is what tells a broken listing
  // from a finished one. The entries read so far are still returned.
  if (ec) Log::Warn("DataFolder::List: listing ", target.string(), " stopped early (", ec.message(), ")");
  // Directory order is unspecified; sorting by name makes the result repeatable, with capitals
  // before small letters.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

}  // namespace engine
