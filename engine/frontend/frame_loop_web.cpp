#include <emscripten.h>

#include <cctype>
#include <string>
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

// The page's language as a two-letter code ("ja" of "ja-JP"): the browser's word for the device's
// language, "" when it has none.
std::string PageLanguage() {
  char text[64] = {0};
  EM_ASM({
    var language = navigator.language || "";
    stringToUTF8(String(language), $0, $1);
  }, text, static_cast<int>(sizeof text));
  std::string language = text;
  language = language.substr(0, language.find_first_of("-_"));
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return language;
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
// ask for a scenario and for the frames' times (page_address.h). The game speaks the browser's
// language.
void ApplyHostDefaults(LaunchOptions& options) {
  if (options.dataDir.empty()) options.dataDir = "/data";
  const char* search = emscripten_run_script_string("String(location.search)");
  ApplyPageAddress(search ? search : "", options);
  if (options.lang.empty()) {
    options.lang = PageLanguage();
    Log::Info("the page's language is \"", options.lang, "\"");
  }
}

}  // namespace engine
