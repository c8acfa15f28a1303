#include "engine/core/host.h"

#include <emscripten.h>

namespace engine {

bool Host::HasThreads() { return false; }

// The page's script (the data folder's start-up code) sends the folder to IndexedDB.
void Host::DataWritten() {
  EM_ASM({
    if (Module["zoravelDataWritten"]) Module["zoravelDataWritten"]();
  });
}

// The data folder is in the page's memory until it is sent on: a sync returns at once.
bool Host::SyncsWaitForADisk() { return false; }

}  // namespace engine
