// A file written under "<name>.part" beside its place and put in place whole: a reader never finds
// half a file under the name, and a program stopped half-way leaves only the .part behind. The
// bytes can come in pieces while the rest is still being made; the disk starts writing each piece
// at once (engine/image/writeback.h), so that the sync at the end has little left to wait for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace engine {

class PartFile {
 public:
  // Creates (or empties) "<path>.part"; ok() is false (logged) when it cannot be made.
  explicit PartFile(std::filesystem::path path);
  // A file not put in place is removed.
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // The .part's own name.
  std::filesystem::path partPath() const;

  // Appends the bytes; false (logged: a full disk, an I/O error) fails the file.
  bool Append(std::span<const uint8_t> bytes);
  // Syncs the folder the file goes into: the .part's name (and whatever else was put there) is on
  // the disk. False (logged) on failure. Safe beside Append on another thread.
  bool SyncFolder() const;
  // Syncs the bytes and renames the .part over the path; with NameSync::Now the folder is synced
  // after: on a true return the file survives the program (or the device) stopping at once. With
  // NameSync::Later the rename waits for the folder's next sync: a device that stops before may
  // come back with the whole file under its .part name (synced by SyncFolder before), for the
  // owner of the name to put in place. False (logged, the .part removed, an older file at the path
  // untouched) on any failure.
  enum class NameSync { Now, Later };
  bool PutInPlace(NameSync name = NameSync::Now);

 private:
  void Drop();

  std::filesystem::path path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace engine
