#include "engine/core/host.h"

namespace engine {

bool Host::HasThreads() { return true; }

// Files are synced to the disk as they are written.
void Host::DataWritten() {}

bool Host::SyncsWaitForADisk() { return true; }

}  // namespace engine
