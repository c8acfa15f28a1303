// Zoravel: the command line chooses the frontend.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/frontend/launch.h"
#include "engine/frontend/window.h"

int main(int argc, char** argv) {
  // The vector starts at argv + 1, so the parser gets the arguments without the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = engine::ParseLaunchOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "zoravel: %s\n%s", error.c_str(), engine::LaunchUsage());
    // A bad command line returns 2 with its usage on stderr, while requested help goes to stdout
    // and returns 0.
    return 2;
  }
  if (options->help) {
    std::fputs(engine::LaunchUsage(), stdout);
    return 0;
  }
  if (!options->headless) {
    if (engine::DisplayAvailable()) return engine::RunWindow(*options);
    engine::Log::Info("no display found: running headless");
  }
  return engine::RunHeadless(*options);
}
