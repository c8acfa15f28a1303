// The game's random numbers: one generator for the whole process. A played game seeds it from the
// system, so the parental gate's questions (and everything else left to chance) differ from one
// run to the next; headless runs, tests and the monkey seed it with a value of their own, so they
// repeat exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  // The seed a process starts with, and the one headless runs and tests use.
  static constexpr uint32_t kFixedSeed = 20261223u;

  static void Seed(uint32_t seed) { engine().seed(seed); }
  // A seed nobody can foresee: the system's random device mixed with the clock (in case the
  // device is a fixed sequence on some system).
  static uint32_t SystemSeed() {
    std::random_device device;
    uint64_t clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::seed_seq mix{device(), device(), static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
    uint32_t seed = 0;
    mix.generate(&seed, &seed + 1);
    return seed;
  }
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
    static std::mt19937 gen(kFixedSeed);
    return gen;
  }
};

}  // namespace engine
