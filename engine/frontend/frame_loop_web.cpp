#include <emscripten.h>

#include <utility>

#include "engine/core/log.h"
#include "engine/frontend/frame_loop.h"
#include "engine/frontend/page_address.h"

namespace engine {

namespace {

struct Loop {
  std::function<bool()> step;
  std::function<void()> finish;
};
Loop g_loop;

void Tick() {
  if (g_loop.step && g_loop.step()) {
    // The page counts the frames; the first one takes its loading screen away.
    EM_ASM({
      Module["zoravelFrames"] = (Module["zoravelFrames"] || 0) + 1;
      if (Module["zoravelFrames"] == 1 && Module["onFirstFrame"]) Module["onFirstFrame"]();
    });
    return;
  }
  emscripten_cancel_main_loop();
  auto finish = std::move(g_loop.finish);
  g_loop = {};
  if (finish) finish();
}

}  // namespace

int RunFrameLoop(std::function<bool()> step, std::function<void()> finish) {
  g_loop = {std::move(step), std::move(finish)};
  // One frame per animation frame of the page (0: the browser's own rate), and main returns: the
  // page keeps the game alive.
  emscripten_set_main_loop(Tick, 0, 0);
  Log::Info("frames come from the page's animation frames");
  return 0;
}

// The page mounts the data folder here (from IndexedDB) before the game starts. Its address may
// ask for a scenario and for the frames' times (page_address.h).
void ApplyHostDefaults(LaunchOptions& options) {
  if (options.dataDir.empty()) options.dataDir = "/data";
  const char* search = emscripten_run_script_string("String(location.search)");
  ApplyPageAddress(search ? search : "", options);
}

}  // namespace engine
