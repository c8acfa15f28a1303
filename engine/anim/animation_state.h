// Which animations play on a skeleton: tracks, each with a current animation, a queue, and a
// fading mix from the previous one. Produces notices (start, event, completion, end) for listeners.
//
// - SetAnimation replaces what plays on the track (the queue is dropped) and mixes from it over the
//   mix duration of the pair. AddAnimation queues after the last queued (or current) animation:
//   it starts `delay` seconds after that one ends (for a looping one: the end of the round it is
//   in when queued; a negative delay starts earlier). On an empty track it starts after `delay`.
// - An unknown or empty name changes nothing and logs a warning.
// - Events fire as the animation time passes them, once per round of a looping animation; a
//   completion notice comes at the end of each round (once for an animation that does not loop,
//   which then holds its last pose). The events of an animation being faded out are not fired.
// - Tracks apply in increasing order; what a higher track keys replaces the lower tracks' pose.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"

namespace engine {

struct AnimationNotice {
  enum class Kind { Start, Event, Complete, End };
  Kind kind = Kind::Event;
  int track = 0;
  std::string animation;
  std::string name;  // the event's name (events only)
  std::string text;  // the event's string (events only)
  float time = 0;    // the event's time within the animation
  int loops = 0;     // completed rounds so far (completion notices)
};

class AnimationState {
 public:
  static constexpr int kMaxTracks = 16;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  bool SetAnimation(int track, const std::string& name, bool loop);
  bool AddAnimation(int track, const std::string& name, bool loop, float delay);
  void ClearTrack(int track);
  void ClearTracks();

  void SetDefaultMix(float seconds) { defaultMix_ = seconds > 0 ? seconds : 0; }
  void SetMix(const std::string& from, const std::string& to, float seconds);
  float Mix(const std::string& from, const std::string& to) const;

  // Advances every track by dt seconds, adding what happened to `notices`.
  void Update(float dt, std::vector<AnimationNotice>& notices);
  // Poses the skeleton (from its setup pose) and updates its world transforms.
  void Apply(Skeleton& skeleton) const;

  // The name of the animation playing on a track ("" when none), its time, and what is queued.
  std::string CurrentName(int track) const;
  float CurrentTime(int track) const;
  bool CurrentLoops(int track) const;
  int QueuedCount(int track) const;

 private:
  struct Entry {
    const AnimationData* animation = nullptr;
    bool loop = false;
    float time = 0;      // since it started; negative while its delay runs on an empty track
    float startAt = 0;   // queued: on the previous entry's clock
    float mixDuration = 0, mixTime = 0;
    int completions = 0;
    std::unique_ptr<Entry> from;
  };
  struct Track {
    std::unique_ptr<Entry> current;
    std::deque<std::unique_ptr<Entry>> queue;
  };

  const AnimationData* Find(const std::string& name, const char* what) const;
  Track* GetTrack(int track, const char* what);
  void Begin(int track, std::unique_ptr<Entry> entry, std::vector<AnimationNotice>& notices);
  void Advance(int track, Entry& e, float from, float to, std::vector<AnimationNotice>& notices) const;
  static float AnimationTime(const Entry& e);
  void ApplyTracks(Skeleton& skeleton) const;
  // What the pose depends on: the figure's data and, track by track, the animations, their
  // clocks and the fade between them, bit for bit.
  void PoseKey(const Skeleton& skeleton, std::vector<uint64_t>& key) const;

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::vector<AnimationNotice> pending_;
  float defaultMix_;
  std::vector<std::pair<std::pair<std::string, std::string>, float>> mixes_;
};

}  // namespace engine
