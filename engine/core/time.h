// Game time, as the frame loop advances it.
#pragma once

namespace engine {

struct Time {
  // Seconds of game time at the start of the current frame (0 in the first frame).
  static inline double time = 0;
  // Seconds since the previous frame; inside a fixed step it reads fixedDeltaTime.
  static inline float deltaTime = 0;
  // deltaTime smoothed over recent frames (equal to it at a steady frame rate).
  static inline float smoothDeltaTime = 0;
  // The physics step.
  static inline float fixedDeltaTime = 0.02f;
  // A slow frame advances the simulation by at most this much (so it cannot spiral).
  static inline float maximumDeltaTime = 0.1f;
  // Frames begun since start; the first frame is 0.
  static inline int frameCount = 0;
  // True while fixed steps run.
  static inline bool inFixedStep = false;
};

}  // namespace engine
