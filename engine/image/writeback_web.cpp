#include "engine/image/writeback.h"

namespace engine {

// The browser's data folder lives in memory: there is no disk to start on.
void StartWriteback(int, std::int64_t, std::int64_t) {}

}  // namespace engine
