// zoravel_monkey: random fingers on every scene, seed by seed (see engine/frontend/monkey.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/frontend/monkey.h"

namespace {

// Shown for --help and after a bad option. The defaults in brackets are only text: the values used
// come from MonkeyOptions, so change both together.
const char* kUsage =
    "usage: zoravel_monkey [--seed N] [--seeds COUNT] [--seconds S] [--frames N] [--size WxH]\n"
    "                      [--frame-timeout S] [--verbose]\n"
    "  --seed N           the first seed (1)\n"
    "  --seeds COUNT      seeds to play (8)\n"
    "  --seconds S        keep playing further seeds until S seconds have passed\n"
    "  --frames N         frames per seed (1800, 30 s of play)\n"
    "  --size WxH         the screen (640x360)\n"
    "  --frame-timeout S  a frame that takes longer counts as a hang (30)\n"
    "  --verbose          a line per seed: its scenes and what the fingers did\n";

// Accepts the text only if all of it is one number within lo and hi, both included; otherwise out
// keeps its value.
bool Number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The range test is written as a negation so that "nan" is refused too: comparisons with NaN are
  // false.
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  engine::MonkeyOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double n = 0;
    // Starts false when no argument follows, which sends an option that needs a value down to the
    // last else. A number out of range gets there as well, since its branch condition fails.
    bool ok = v != nullptr;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--verbose") {
      o.verbose = true;
      // Skips the extra step at the end of the loop, as this option has no value to pass over.
      continue;
    } else if (a == "--seed" && ok && (ok = Number(v, 0, 4294967295.0, n))) {
      // The upper bound is the largest uint32_t, so the cast cannot overflow; a fraction is
      // dropped, 2.7 becoming 2.
      o.firstSeed = static_cast<uint32_t>(n);
    } else if (a == "--seeds" && ok && (ok = Number(v, 1, 1e7, n))) {
      o.seeds = static_cast<int>(n);
    } else if (a == "--seconds" && ok && (ok = Number(v, 0, 1e7, n))) {
      o.seconds = n;
    } else if (a == "--frames" && ok && (ok = Number(v, 1, 1e8, n))) {
      o.frames = static_cast<int>(n);
    } else if (a == "--frame-timeout" && ok && (ok = Number(v, 0.001, 1e5, n))) {
      o.frameTimeout = n;
    } else if (a == "--size" && ok) {
      int w = 0, h = 0;
      ok = std::sscanf(v, "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
      o.width = w, o.height = h;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "zoravel_monkey: bad option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
    ++i;
  }
  const engine::MonkeyReport r = engine::RunMonkey(o);
  std::printf("monkey: %d seeds from %u, %lld frames: %d crashes, %d hangs, %d non-finite positions, %d failed runs\n",
              r.seeds, o.firstSeed, r.frames, r.crashes, r.hangs, r.nonFinite, r.failed);
  // Exit codes: 0 for a clean run, 1 when the run found something, 2 above for a bad option.
  return r.clean() ? 0 : 1;
}
