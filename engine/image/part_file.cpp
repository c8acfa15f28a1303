/*
 * Writes a file's bytes under a temporary name and renames it to the real one once they are
 * synced. The open descriptor is the state the methods share: the constructor sets it, Append
 * writes through it and adds up the offset, and PutInPlace closes it before the rename. A failed
 * write or sync goes through Drop, after which the descriptor is -1 and both Append and PutInPlace
 * answer false.
 */
#include "engine/image/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/host.h"
#include "engine/core/log.h"
#include "engine/image/writeback.h"

namespace engine {

PartFile::PartFile(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code ec;
  // An error here is not looked at: if the folder is still missing, the open below fails and logs
  // it.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  fd_ = ::open(partPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) Log::Error("cannot write ", partPath().string(), ": ", std::strerror(errno));
}

PartFile::~PartFile() { Drop(); }

std::filesystem::path PartFile::partPath() const {
  std::filesystem::path part = path_;
  part += ".part";
  return part;
}

void PartFile::Drop() {
  // After PutInPlace has closed the file the descriptor is -1, so the destructor neither closes it
  // again nor removes anything.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  std::filesystem::remove(partPath(), ec);
}

bool PartFile::Append(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  // write may take only a part: of 65536 bytes with 40000 taken, the next round offers the
  // remaining 25536.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Log::Error("cannot write ", partPath().string(), ": ", n < 0 ? std::strerror(errno) : "nothing was written");
      Drop();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // size_ is still the offset at which this piece began, so it grows only afterwards.
  if (!bytes.empty()) StartWriteback(fd_, size_, static_cast<std::int64_t>(bytes.size()));
  size_ += static_cast<std::int64_t>(bytes.size());
  return true;
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// 0, or the errno of the failure. Some file systems cannot sync a folder: nothing better to do there.
int SyncFolderAt(const std::filesystem::path& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  // errno is kept before close, which may overwrite it.
  const int error = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return error == EINVAL || error == ENOTSUP ? 0 : error;
}

}  // namespace

bool PartFile::SyncFolder() const {
  if (int error = SyncFolderAt(FolderOf(path_))) {
    Log::Error("the folder of ", path_.string(), " could not be synced: ", std::strerror(error));
    return false;
  }
  return true;
}

bool PartFile::PutInPlace(NameSync name) {
  if (fd_ < 0) return false;
  // The bytes and the size they give the file (all fdatasync waits for: the times can go unsynced).
  if (::fdatasync(fd_) != 0) {
    Log::Error("cannot write ", partPath().string(), ": ", std::strerror(errno));
    Drop();
    return false;
  }
  const int closed = ::close(fd_);
  // From here on Drop does nothing, so the failures below remove the .part themselves.
  fd_ = -1;
  std::error_code ec;
  if (closed != 0) {
    Log::Error("cannot write ", partPath().string(), ": ", std::strerror(errno));
    std::filesystem::remove(partPath(), ec);
    return false;
  }
  std::filesystem::rename(partPath(), path_, ec);
  if (ec) {
    Log::Error("cannot move ", partPath().string(), " to ", path_.string(), ": ", ec.message());
    std::filesystem::remove(partPath(), ec);
    return false;
  }
  if (name == NameSync::Now) SyncFolderAt(FolderOf(path_));
  Host::DataWritten();
  return true;
}

}  // namespace engine
