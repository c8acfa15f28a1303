// Smooth two-dimensional gradient noise for wavy surfaces and drifting shapes.
#pragma once

namespace engine {

struct Noise {
  // Perlin noise at (x, y): about 0 ... 1, 0.5 on every integer lattice point, continuous and
  // repeating every 256 units on each axis.
  static float Perlin(float x, float y);
};

}  // namespace engine
