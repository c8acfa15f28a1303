// Scripted plays: a JSON list of steps that report finger events frame by frame, as a child's
// hands would. The headless frontend plays one (zoravel --headless --scenario FILE); tests play them
// in-process.
//
//   [ {"wait": 10},                         frames to let pass
//     {"wait_s": 0.5},                      seconds (at 1/60 s a frame, rounded up)
//     {"down": 0, "at": [640, 360]},        finger 0 goes down at a screen point (pixels, y up)
//     {"down": 1, "object": "Crate"},       ... or where a named object is seen by the main camera,
//     {"down": 2, "object": "Crate", "offset": [20, 0]},   ... so many pixels beside it
//     {"move": 0, "at": [700, 360]},        a jump to a point (or "object")
//     {"move": 0, "to": [900, 360], "frames": 30},   a glide over 30 frames (or "object")
//     {"move": 0, "world": [3, 2], "frames": 30},    a glide to a point of the world (units), which
//                                           the finger keeps to while the camera moves
//     {"move": 0, "object": "Boat", "world": [0, 3], "frames": 30},  ... so many units from an
//                                           object, followed while it moves (also for down/move/up)
//     {"up": 0},                            lifted where it is (or "at" / "object")
//     {"cancel": 1},                        the system takes the touch away
//     {"touches": [ {"down": 2, ...}, {"move": 0, "to": ...} ]},  several fingers at once
//     {"resume": true},                     back from the background: fingers end, resume is announced
//     {"shot": "name"},                     <out>/<name>.png after this frame is drawn (and the frame
//                                           named so in the frame times, engine/frontend/frame_times.h)
//     {"load": "SceneName"},                a scene change
//     {"message": "Name", "object": "Obj"} ]  a named message to an object, as a control bound to
//                                           that handler sends it (an error if nothing answers)
// Steps between two waits happen before the same frame. A glide takes its frames; the steps after
// it wait for it (in "touches", the longest glide sets the pace).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/vec.h"

namespace engine {

struct ScenarioAction {
  enum class Kind { Down, Move, Up, Cancel, Shot, Load, Resume, Message } kind = Kind::Down;
  int finger = 0;
  bool hasPoint = false;
  Vec2 at;
  std::string object;  // a named object instead of a point
  Vec2 offset;         // pixels added to the object's screen point
  bool hasWorld = false;
  Vec2 world;          // a world point, or with `object` units added to its position
  int frames = 0;      // a glide when > 0
  std::string name;    // shot, scene or message name
};

struct ScenarioStep {
  int waitFrames = 0;  // a wait step when > 0
  std::vector<ScenarioAction> actions;
};

struct Scenario {
  std::vector<ScenarioStep> steps;
  // A bad file or step is an error naming the step; nothing is played.
  static std::optional<Scenario> Parse(const nlohmann::json& j, std::string& error);
  static std::optional<Scenario> Load(const std::filesystem::path& file, std::string& error);
};

class ScenarioPlayer {
 public:
  explicit ScenarioPlayer(Scenario scenario, std::filesystem::path outDir = {});
  // Reports what is due before the next frame. False once everything has been played.
  bool BeforeFrame();
  // Writes the shots asked for in this frame.
  void AfterFrame();
  bool done() const;
  // Shots only mark their frames, no file is written (a window without an out folder).
  void SkipShotFiles() { takeShots_ = false; }
  // Steps that could not be played (a missing object or camera, an unknown scene).
  int errors() const { return errors_; }
  int framesPlayed() const { return frame_; }
  // Plays the whole scenario with frames of 1/60 s, then `extraFrames` more; returns frames run.
  int Run(int extraFrames = 0);

 private:
  struct Glide {
    Vec2 from, to;
    int frames = 0, done = 0;
    // A glide through the world: from where the finger was in the world to the action's world
    // point, resolved again every frame and seen through the camera of that frame.
    bool inWorld = false;
    Vec3 fromWorld;
    ScenarioAction target;
  };
  bool Resolve(const ScenarioAction& a, Vec2& out);
  bool ResolveWorld(const ScenarioAction& a, Vec3& out);
  // Where the glide's finger is after `done` of its frames; false when its target is gone.
  bool GlidePoint(Glide& g, Vec2& out);
  void Play(const ScenarioAction& a);

  Scenario scenario_;
  std::filesystem::path outDir_;
  size_t next_ = 0;
  int waitLeft_ = 0;
  std::map<int, Vec2> fingers_;  // where each finger down is
  std::map<int, Glide> glides_;
  std::vector<std::string> shots_;
  int frame_ = 0;
  int errors_ = 0;
  bool warnedNoWriter_ = false;
  bool takeShots_ = true;
};

}  // namespace engine
