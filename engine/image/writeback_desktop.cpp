#include <fcntl.h>

#include "engine/image/writeback.h"

namespace engine {

// Only a hint: a file system that cannot take it still writes the bytes at the sync.
void StartWriteback(int fd, std::int64_t offset, std::int64_t length) {
  ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace engine
