// How long each frame of the game takes, measured inside the game: the frame function from its start
// to its end (input, logic, physics and drawing; in a window also handing the frame to the display),
// on the steady clock. That clock is the page's own (milliseconds from its navigation start) in the
// browser and CLOCK_MONOTONIC on Linux, so a frame's start can be set beside the page's timings or
// beside the moment the process was started.
//
// Nothing is kept until Start: a played game records nothing. The frontends time their frames with
// FrameTimes::Scope; the scenario player marks the frames of its shots. The desktop writes the record
// at the end of the run (--frame-times FILE); the browser's page reads it through the page probe.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct FrameTime {
  double startMs = 0;   // on the steady clock
  double ms = 0;        // the frame function's time
  int scene = 0;        // index into FrameTimes::scenes(): the scene the frame ran and drew
  int savesPending = 0;  // pictures and their files still being written when the frame ended
};

struct FrameMark {
  int frame = 0;  // index into FrameTimes::frames()
  std::string name;
};

class FrameTimes {
 public:
  // At most this many frames are kept (an hour at 60 frames a second); later ones are counted only.
  static constexpr size_t kMaxFrames = 216000;

  // Starts keeping frames, forgetting what was kept before.
  static void Start();
  static bool recording() { return recording_; }
  // Stops and forgets everything (tests).
  static void Reset();

  // Times one frame, from its construction to its end, when recording.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    double start_ = -1;
    int scene_ = 0;
  };

  // Names the frame being timed (or, between frames, the next one).
  static void Mark(const std::string& name);

  static const std::vector<FrameTime>& frames() { return frames_; }
  static const std::vector<std::string>& scenes() { return scenes_; }
  static const std::vector<FrameMark>& marks() { return marks_; }
  // Frames that came after the record was full.
  static long long dropped() { return dropped_; }

  // {"clock", "frames": [{"start", "ms", "scene", "saving"}], "marks": [{"frame", "name"}], "dropped"}
  static std::string ToJson();
  // False (logged) when the file cannot be written.
  static bool Write(const std::filesystem::path& file);

  static double NowMs();

 private:
  static int SceneIndex(const std::string& name);

  static inline bool recording_ = false;
  static inline bool inFrame_ = false;
  static inline std::vector<FrameTime> frames_;
  static inline std::vector<std::string> scenes_;
  static inline std::vector<FrameMark> marks_;
  static inline long long dropped_ = 0;
};

}  // namespace engine
