// Tweens: values that travel from where they are to where they should be over a time, with an
// easing curve; sequences of them; loops, delays and callbacks.
//
//   Tween::Move(boat, {3, 0, 0}, 1.5f).SetEase(Ease::InOutQuad).OnComplete([] { ... });
//   Sequence walk = Tween::NewSequence(crab);
//   walk.Append(Tween::LocalMove(crab, other, 4).SetEase(Ease::InOutQuad))
//       .Append(Tween::LocalMove(crab, home, 4).SetEase(Ease::InOutQuad))
//       .SetLoops(-1);
//
// Rules:
// - Every tween belongs to a target object. When the target is destroyed (or marked for
//   destruction) its tweens die at their next update without writing anything and without their
//   callbacks. Tween::Kill(target) ends them at once.
// - Start values are read when the tween starts: at its first update after its delay (for a tween in
//   a sequence, when the sequence reaches it), not when it is made. Settings (ease, delay, loops,
//   callbacks) are given right after making it, before the next update.
// - Tweens advance once per frame after the components' Update and the delayed calls, by the frame's
//   Time::deltaTime (Tween::Update drives them directly in tests and benchmarks). Several tweens may
//   drive the same value; each writes in the order the tweens were made, and none kills another.
// - Loops: n > 1 plays n times, -1 for ever; Restart starts each round from the start values, Yoyo
//   goes back and forth (a yoyo round counts as one loop).
// - Complete() jumps to the end (for an endless tween: the end of the current round), runs
//   OnComplete and ends the tween. Kill() ends it where it is, without OnComplete.
// - A Tween value is a handle: copying it copies the reference; a default or ended one is inactive
//   and every call on it does nothing.
#pragma once

#include <functional>
#include <memory>

#include "engine/math/vec.h"
#include "engine/tween/ease.h"

namespace engine {

class Object;
class Component;
class Sequence;

namespace detail {
class TweenNode;
}

enum class LoopType { Restart, Yoyo };

class Tween {
 public:
  Tween() = default;

  // ---- making tweens (each plays at once unless paused) ----
  // The world position, all of it or one axis.
  static Tween Move(Object* target, Vec3 to, float duration);
  static Tween MoveX(Object* target, float x, float duration);
  static Tween MoveY(Object* target, float y, float duration);
  // The position relative to the parent.
  static Tween LocalMove(Object* target, Vec3 to, float duration);
  // The local scale, per axis or the same on all three.
  static Tween Scale(Object* target, Vec3 to, float duration);
  static Tween Scale(Object* target, float to, float duration);
  // World or local rotation to the given angles in degrees, each axis the short way round (a turn
  // of exactly 180 degrees goes counter-clockwise).
  static Tween Rotate(Object* target, Vec3 eulerDegrees, float duration);
  static Tween LocalRotate(Object* target, Vec3 eulerDegrees, float duration);
  // Shakes about the local rotation or position taken at the start: `vibrato` swings per second,
  // `strength` the largest swing (degrees about the view axis for a rotation given as a number,
  // local units for a position), `randomness` 0..180 degrees of wobble in each swing's direction,
  // `fadeOut` makes the swings shrink to nothing at the end. It ends where it started. The swings
  // come from engine::Random, so a seeded run repeats exactly.
  static Tween ShakeRotation(Object* target, float duration, float strength = 90, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakeRotation(Object* target, float duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakePosition(Object* target, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakePosition(Object* target, float duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  // Any value reached through a getter and a setter: the alpha of a sprite, the colour of an
  // image or of a camera's background. The getter and setter are only called while the target
  // lives; give the object that owns what they touch.
  static Tween To(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                  float duration);
  static Tween To(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration);
  static Tween To(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                  float duration);
  static Tween To(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                  float duration);
  // Only the alpha of a colour reached through a getter and a setter; the colour's other channels
  // are read again at every step, so a colour tween may run beside it.
  static Tween Fade(Object* target, std::function<Color()> get, std::function<void(Color)> set, float alpha,
                    float duration);
  // The same without a target: the caller must make sure what the setter writes outlives the
  // tween, or bind it later with SetTarget or BindTo.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
  // An empty sequence to Append tweens to.
  static Sequence NewSequence(Object* target = nullptr);

  // ---- every tween ----
  // Ends every tween whose target (or, inside a sequence, whose own target) is this object;
  // with `complete`, each jumps to its end and runs OnComplete first. Returns how many ended.
  static int Kill(Object* target, bool complete = false);
  static void KillAll(bool complete = false);
  // Tweens and sequences playing or paused (those inside sequences not counted).
  static int ActiveCount();
  // Advances every playing tween by dt seconds (the frame does this with Time::deltaTime).
  static void Update(float dt);

  // ---- settings ----
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetTarget(Object* target);
  // Ties the tween to a component as well: it dies with the component (and the component's object
  // becomes its target). For getters and setters that reach into a component, for example
  //   Tween::To([cam] { return cam->backgroundColor; }, [cam](Color c) { cam->backgroundColor = c; },
  //             sky, 1.5f).BindTo(cam);
  Tween& BindTo(Component* owner);
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  // After each round of a looping tween.
  Tween& OnStepComplete(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // When the tween ends without completing (killed, or its target destroyed).
  Tween& OnKill(std::function<void()> fn);

  // ---- control ----
  void Pause();
  void Play();
  void Complete();
  void Kill(bool complete = false);

  // Playing or paused, not yet ended.
  bool IsActive() const;
  bool IsPlaying() const;
  // The length of one round, and the time spent since it started (delay included, all rounds).
  float Duration() const;
  float Elapsed() const;
  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return node_ == o.node_; }

  // For the engine's own makers of tweens.
  static Tween Wrap(std::shared_ptr<detail::TweenNode> node);

 protected:
  explicit Tween(std::shared_ptr<detail::TweenNode> node) : node_(std::move(node)) {}
  std::shared_ptr<detail::TweenNode> node_;
  friend class Sequence;
};

// Tweens played on one timeline. Append puts a tween after everything so far, Join starts it with
// the previous one, Insert at a time. A sequence with an endless tween inside never reaches what
// comes after it. A tween can be in one sequence only, and should not have been playing before.
// Callbacks fire as the timeline passes them going forward (not while a yoyo runs it backwards).
class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence& Append(Tween t);
  Sequence& Join(Tween t);
  Sequence& Insert(float atSeconds, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

  // The settings again, to keep chaining on a sequence. A sequence's own ease is not used: its
  // tweens keep theirs.
  Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
  Sequence& SetLoops(int n, LoopType type = LoopType::Restart) { Tween::SetLoops(n, type); return *this; }
  Sequence& SetTarget(Object* o) { Tween::SetTarget(o); return *this; }
  Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
  Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
  Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
  Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }

 private:
  friend class Tween;
  explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}
};

}  // namespace engine
