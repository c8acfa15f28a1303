// Asks the disk to start writing a file's bytes now, without waiting for it: what is written
// while a picture is still being encoded is mostly on the disk by the time the file is synced, and
// the sync finds little left to wait for. Nothing where the files are kept in memory.
#pragma once

#include <cstdint>

namespace engine {

void StartWriteback(int fd, std::int64_t offset, std::int64_t length);

}  // namespace engine
