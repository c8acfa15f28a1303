// The game's random numbers: one seeded generator, so headless runs repeat exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void Seed(uint32_t seed) { engine().seed(seed); }
  // A float between the two ends, both included, whichever order they come in.
  static float Range(float a, float b) {
    if (a == b) return a;
    float lo = a < b ? a : b, hi = a < b ? b : a;
    // 24 random bits give every float step of [0, 1] including 1.
    uint32_t bits = static_cast<uint32_t>(engine()() >> 8);
    float t = static_cast<float>(bits) / static_cast<float>(0xFFFFFF);
    return lo + (hi - lo) * t;
  }
  // An integer from min up to max - 1; min when max <= min.
  static int Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(engine()() % span));
  }
  // A float in [0, 1].
  static float Value() { return Range(0.0f, 1.0f); }

 private:
  static std::mt19937& engine() {
    static std::mt19937 gen(20261223u);
    return gen;
  }
};

}  // namespace engine
