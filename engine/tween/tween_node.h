// The inside of tweens: the timeline nodes that Tween and Sequence handles point to. Not for game
// code; see engine/tween/tween.h.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace engine::detail {

constexpr float kEndless = std::numeric_limits<float>::infinity();

class TweenNode {
 public:
  virtual ~TweenNode() = default;

  // Settings.
  Handle<Object> target;
  bool hasTarget = false;
  Handle<Component> owner;
  bool hasOwner = false;
  float delay = 0;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // State.
  float elapsed = 0;       // time on this node's own timeline, delay included
  bool playing = true;
  bool killed = false;     // ended (completed or killed); a dead node never writes again
  bool started = false;    // start values taken
  bool finished = false;   // the end has been reached (OnComplete ran)
  bool inSequence = false;

  // One round, without the delay.
  virtual float RoundDuration() const = 0;
  float FullDuration() const {
    if (loops < 0) return kEndless;
    return RoundDuration() * static_cast<float>(loops < 1 ? 1 : loops);
  }
  float Span() const { return delay + FullDuration(); }
  bool TargetGone() const {
    if (hasOwner && !owner.get()) return true;
    if (!hasTarget) return false;
    Object* o = target.get();
    return !o || o->destroyed();
  }

  // Moves to a point of the node's timeline (delay included), writing the values there and running
  // the callbacks passed on the way.
  virtual void GoTo(float time) = 0;
  // Jumps to the end (an endless node: the end of its current round).
  virtual void JumpToEnd() = 0;
  // Marks this node and everything inside it dead.
  virtual void MarkKilled() { killed = true; }
  // Ends every node inside whose own target is `o`; returns how many.
  virtual int KillInside(Object* /*o*/, bool /*complete*/) { return 0; }
  virtual void ReleaseCallbacks() { onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr; }

 protected:
  // At the end of the last round: OnStepComplete and OnComplete once; leaving it (a yoyo going
  // back, a restart) arms them again.
  void SettleEnd(bool done);
  static void Fire(const std::function<void()>& fn) {
    if (!fn) return;
    auto copy = fn;  // the callback may replace or drop the original
    copy();
  }
};

// A tween of one value from a start to an end: eased progress in, a written value out.
class PropertyTween : public TweenNode {
 public:
  float duration = 0;
  float RoundDuration() const override { return duration; }
  void GoTo(float time) override;
  void JumpToEnd() override;

 protected:
  // Reads the start values.
  virtual void Capture() = 0;
  // Writes the value at eased progress e (0 start, 1 end) and raw progress t within the round.
  virtual void Apply(float e, float t) = 0;

 private:
  int lastRound_ = 0;
};

template <class T>
class ValueTween : public PropertyTween {
 public:
  std::function<T()> get;
  std::function<void(T)> set;
  T from{}, to{};
  // Adjusts the end once the start is known (the short way round for rotations).
  std::function<void(const T& from, T& to)> adjust;

 protected:
  void Capture() override {
    if (get) from = get();
    if (adjust) adjust(from, to);
  }
  void Apply(float e, float) override {
    if (set) set(Mix(from, to, e));
  }

 private:
  static float Mix(float a, float b, float e) { return a + (b - a) * e; }
  static Vec2 Mix(Vec2 a, Vec2 b, float e) { return a + (b - a) * e; }
  static Vec3 Mix(Vec3 a, Vec3 b, float e) { return a + (b - a) * e; }
  static Color Mix(Color a, Color b, float e) { return Color::Lerp(a, b, e); }
};

// Swings about a start rotation or position, settling back on it.
class ShakeTween : public PropertyTween {
 public:
  bool rotation = true;
  Vec3 strength;
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;

 protected:
  void Capture() override;
  void Apply(float e, float t) override;

 private:
  Vec3 Point(int i);
  int Swings() const;
  Vec3 originPosition_;
  Quat originRotation_;
  std::vector<Vec3> points_;
  float angle_ = 0;
};

class SequenceNode : public TweenNode {
 public:
  struct Item {
    float start = 0;
    std::shared_ptr<TweenNode> node;  // or a callback
    std::function<void()> callback;
    bool reached = false;  // the timeline has reached its start in this round
    bool done = false;     // the timeline has passed its end in this round
  };

  float RoundDuration() const override { return length_; }
  void GoTo(float time) override;
  void JumpToEnd() override;
  void MarkKilled() override;
  int KillInside(Object* o, bool complete) override;
  void ReleaseCallbacks() override;

  void Add(float start, std::shared_ptr<TweenNode> node, std::function<void()> callback);
  // Empty time at the end, or before everything.
  void Pad(float seconds);
  void ShiftAll(float seconds);
  // True if `n` is somewhere inside (so adding this sequence to `n` would make a loop).
  bool Contains(const TweenNode* n) const;
  float length() const { return length_; }
  float lastStart = 0;

 private:
  void Pass(float a, float b);
  void PassRound(float a, float b);
  void Rewind();
  void FastForward();
  void Recompute();

  std::vector<std::shared_ptr<Item>> items_;
  float length_ = 0;
  float minLength_ = 0;
  int round_ = 0;      // the round the timeline is in
  float position_ = 0; // the place within that round, before yoyo mirroring
};

}  // namespace engine::detail
