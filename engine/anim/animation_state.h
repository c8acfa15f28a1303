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

class AnimationState : private DeferredPose {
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
  // The same pose, as the tracks stand now, worked out only when the skeleton is next read (or
  // not at all when it is posed again before that); nothing is done when the skeleton still holds
  // the pose this state last gave it and the tracks stand where they stood then. What the tracks
  // give is itself taken only then, or when they are about to change before the read. The state
  // must stay where it is and outlive the deferral (a figure owns both).
  void ApplyLater(Skeleton& skeleton);
  // Update(dt) then ApplyLater(skeleton), for the step that tells nothing: one track, nothing
  // waiting to be told, an animation that stays within its round (or short of its end, or has
  // ended and holds) and passes none of its events, and nothing queued that would start. Such a
  // step only moves the clocks (and ends a fade that is done). False, with nothing done, for any
  // other step (the caller then updates and poses as usual).
  bool QuietStep(float dt, Skeleton& skeleton);

  // What a pose is made of, track by track: the animation and the time within it, and the one
  // faded from with its time and the share of the fade done.
  struct TrackPose {
    const AnimationData* animation = nullptr;  // nothing plays (or its delay still runs)
    float time = 0;
    const AnimationData* from = nullptr;
    float fromTime = 0, share = 1;
  };
  struct PoseInput {
    std::vector<TrackPose> tracks;
    bool operator==(const PoseInput& other) const;
  };
  void TakePoseInput(PoseInput& out) const;
  // Poses the skeleton from what was taken (the last pose worked out for a figure of the same
  // kind from the same input is copied instead).
  void Apply(const PoseInput& input, Skeleton& skeleton) const;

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
    // The round the entry's time was last found in (floor(time / duration)) and the first time
    // past it (the smallest time whose round number is higher; 0 while not worked out).
    float quietRound = 0, quietUntil = 0;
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
  void ApplyTracks(const PoseInput& input, Skeleton& skeleton) const;
  void PoseNow(Skeleton& skeleton) const override;
  // A deferred pose still to be taken from the tracks is taken before they change.
  void Freeze() const {
    if (!lazy_) return;
    TakePoseInput(later_);
    lazy_ = false;
  }

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::vector<AnimationNotice> pending_;
  float defaultMix_;
  std::vector<std::pair<std::pair<std::string, std::string>, float>> mixes_;
  // ApplyLater: the input waiting to be worked out (lazy_: not taken yet, it is what the tracks
  // give as they stand), and the skeleton this state last posed with the input it was posed from
  // and its change count after.
  mutable PoseInput later_;
  mutable bool lazy_ = false;
  mutable PoseInput held_;
  mutable const Skeleton* heldBy_ = nullptr;
  mutable uint64_t heldChanges_ = 0;
};

}  // namespace engine
