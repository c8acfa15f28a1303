// What the address of the browser's page may ask of the game (frame_loop_web.cpp hands it over):
//
//   index.html?scenario=assets/scenarios/herd.json   plays a scenario of the packed content, in frames
//                                                   of 1/60 s as --scenario does
//   index.html?frame-times                           keeps every frame's time for the page to read
//                                                   (engine/frontend/frame_times.h)
//
// The two may be given together ("?scenario=...&frame-times"); other parameters are left to the page.
// A scenario is named as on the desktop's command line from the checkout: "assets/..." is the packed
// content. A name that is empty, badly escaped or outside the content is logged and no scenario is
// played; the game starts as usual.
#pragma once

#include <string>

#include "engine/frontend/launch.h"

namespace engine {

// `query` is the address's search part, with or without its "?".
void ApplyPageAddress(const std::string& query, LaunchOptions& options);

}  // namespace engine
