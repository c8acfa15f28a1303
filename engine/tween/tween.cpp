/*
 * Builds tween nodes, advances them once per frame and ends them. The making functions put a node
 * in the list from Roots() and return a handle to it; the settings and controls then write
 * straight into that node. TweenSystem calls Tween::Update, which moves each playing root forward
 * through its GoTo, and Compact afterwards drops the nodes that were killed or taken into a
 * sequence. A node inside a sequence is driven by that sequence alone. User callbacks run in the
 * middle of these loops and may make or end tweens, so the loops work on a copy of the list or
 * hold the node they are using.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/tween/tween_node.h"

namespace engine {

using detail::PropertyTween;
using detail::SequenceNode;
using detail::ShakeTween;
using detail::TweenNode;
using detail::ValueTween;

namespace {

// Every tween that is not inside a sequence, in the order they were made.
std::vector<std::shared_ptr<TweenNode>>& Roots() {
  // A function-local static is built on first use, so a tween made while other globals are still
  // being initialised finds a working list.
  static std::vector<std::shared_ptr<TweenNode>> roots;
  return roots;
}

// The list shares ownership of the node, so a tween plays on even if the caller drops the returned
// handle. The node joins the list at once and can be stepped at the next update, which is why its
// settings must be in place by then.
template <class N>
std::shared_ptr<N> Make(Object* target) {
  auto node = std::make_shared<N>();
  // Kept apart from the handle: once the object is gone, an empty handle alone could not tell a
  // lost target from one that was never given.
  node->hasTarget = target != nullptr;
  node->target = target;
  Roots().push_back(node);
  return node;
}

// Returns an angle equal to `to` modulo 360 but within half a turn of `from`; it may lie outside
// 0..360. From 350 to 10: fmod gives -340, adding 360 gives 20, and the result is 370. A half turn
// comes out as +180 from either side, because -180 is moved up and +180 is left alone.
float Shortest(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return from + d;
}

void ShortWay(const Vec3& from, Vec3& to) {
  to = {Shortest(from.x, to.x), Shortest(from.y, to.y), Shortest(from.z, to.z)};
}

// The start value is not read here, since the object may still move before the tween starts. A
// negative duration becomes 0, which puts the value at its end on the first step after the delay.
template <class T>
Tween MakeValue(Object* target, std::function<T()> get, std::function<void(T)> set, T to, float duration) {
  auto n = Make<ValueTween<T>>(target);
  n->duration = std::max(duration, 0.0f);
  n->get = std::move(get);
  n->set = std::move(set);
  n->to = to;
  return Tween::Wrap(n);
}

// A transform property of an object, read and written only while the object lives.
template <class T, class Get, class Set>
Tween TransformTween(Object* target, T to, float duration, Get get, Set set) {
  if (!target) {
    Log::Warn("Tween: no object to tween");
    return {};
  }
  // The lambdas hold a handle and not the raw pointer, so they look the object up on each call and
  // do nothing to it once it is gone.
  Handle<Object> h(target);
  return MakeValue<T>(
      target,
      [h, get]() -> T {
        Object* o = h.get();
        return o ? get(o->transform()) : T{};
      },
      [h, set](T v) {
        if (Object* o = h.get()) set(o->transform(), v);
      },
      to, duration);
}

// The shared way out for a root or a single tween. A finite tween fires onComplete from within
// JumpToEnd and comes back finished; an endless one comes back unfinished, so onComplete is fired
// here. The caller must hold a shared pointer to the node, since a callback may drop the other
// references.
void EndNode(TweenNode& n, bool complete) {
  if (n.killed) return;
  if (complete) {
    n.JumpToEnd();
    if (!n.killed && !n.finished) {
      n.finished = true;
      // Called through a copy, so a callback that replaces onComplete on its own tween does not
      // destroy the function being run.
      auto fn = n.onComplete;
      if (fn) fn();
    }
  } else {
    auto fn = n.onKill;
    // Marked before onKill runs, so a callback that kills the same tween again meets the killed
    // test and returns.
    n.MarkKilled();
    if (fn) fn();
  }
  n.MarkKilled();
}

// Removes killed nodes and those a sequence has adopted, keeping the others in order, because
// tweens on the same value write in that order. It is run after the loops and not inside them, so
// indices stay put while nodes are stepped.
void Compact() {
  auto& roots = Roots();
  // Most frames nothing has ended: the list stays as it is.
  if (std::none_of(roots.begin(), roots.end(), [](const std::shared_ptr<TweenNode>& n) { return n->inSequence || n->killed; }))
    return;
  std::vector<std::shared_ptr<TweenNode>> keep;
  keep.reserve(roots.size());
  for (auto& n : roots) {
    // Dropped from the list but left whole: the sequence holds its own reference and still needs
    // the callbacks.
    if (n->inSequence) continue;
    if (n->killed) {
      n->ReleaseCallbacks();  // breaks loops of callbacks that hold their own tween
      continue;
    }
    keep.push_back(n);
  }
  roots.swap(keep);
}

class TweenSystem : public System {
 public:
  void AfterUpdate() override { Tween::Update(Time::deltaTime); }
  // Ends everything without running onKill or onComplete. Nodes are marked first, so handles still
  // held elsewhere report inactive.
  void Reset() override {
    for (auto& n : Roots()) {
      n->MarkKilled();
      n->ReleaseCallbacks();
    }
    Roots().clear();
  }
};
TweenSystem g_system;
// The comma expression registers the system as a side effect of initialising this constant. It
// must stay below g_system, as globals in one source file are initialised from top to bottom.
const bool registered = (World::Get().AddSystem(&g_system, 20), true);

}  // namespace

Tween Tween::Wrap(std::shared_ptr<detail::TweenNode> node) { return Tween(std::move(node)); }

// ---- making ----

Tween Tween::Move(Object* target, Vec3 to, float duration) {
  return TransformTween<Vec3>(target, to, duration, [](Transform& t) { return t.position(); },
                              [](Transform& t, Vec3 v) { t.SetPosition(v); });
}

Tween Tween::MoveX(Object* target, float x, float duration) {
  return TransformTween<float>(target, x, duration, [](Transform& t) { return t.position().x; },
                               [](Transform& t, float v) {
                                 // The whole position is read again at each step and one axis
                                 // replaced, so another tween or script can drive y and z at the
                                 // same time.
                                 Vec3 p = t.position();
                                 p.x = v;
                                 t.SetPosition(p);
                               });
}

Tween Tween::MoveY(Object* target, float y, float duration) {
  return TransformTween<float>(target, y, duration, [](Transform& t) { return t.position().y; },
                               [](Transform& t, float v) {
                                 Vec3 p = t.position();
                                 p.y = v;
                                 t.SetPosition(p);
                               });
}

Tween Tween::LocalMove(Object* target, Vec3 to, float duration) {
  return TransformTween<Vec3>(target, to, duration, [](Transform& t) { return t.localPosition(); },
                              [](Transform& t, Vec3 v) { t.SetLocalPosition(v); });
}

Tween Tween::Scale(Object* target, Vec3 to, float duration) {
  return TransformTween<Vec3>(target, to, duration, [](Transform& t) { return t.localScale(); },
                              [](Transform& t, Vec3 v) { t.SetLocalScale(v); });
}

Tween Tween::Scale(Object* target, float to, float duration) { return Scale(target, Vec3{to, to, to}, duration); }

Tween Tween::Rotate(Object* target, Vec3 euler, float duration) {
  Tween t = TransformTween<Vec3>(target, euler, duration, [](Transform& tr) { return tr.eulerAngles(); },
                                 [](Transform& tr, Vec3 v) { tr.SetRotation(Quat::FromEuler(v)); });
  // The short way depends on the start angles, which are unknown until the tween starts, so the
  // function is handed to the node instead of being applied here. With no target the handle is
  // empty, the cast gives null and this is skipped.
  if (auto* n = dynamic_cast<ValueTween<Vec3>*>(t.node_.get())) n->adjust = ShortWay;
  return t;
}

Tween Tween::LocalRotate(Object* target, Vec3 euler, float duration) {
  Tween t = TransformTween<Vec3>(target, euler, duration, [](Transform& tr) { return tr.localEulerAngles(); },
                                 [](Transform& tr, Vec3 v) { tr.SetLocalRotation(Quat::FromEuler(v)); });
  if (auto* n = dynamic_cast<ValueTween<Vec3>*>(t.node_.get())) n->adjust = ShortWay;
  return t;
}

namespace {
Tween MakeShake(Object* target, bool rotation, float duration, Vec3 strength, int vibrato, float randomness,
                bool fadeOut) {
  if (!target) {
    Log::Warn("Tween: no object to shake");
    return {};
  }
  auto n = Make<ShakeTween>(target);
  n->rotation = rotation;
  n->duration = std::max(duration, 0.0f);
  n->strength = strength;
  n->vibrato = vibrato;
  n->randomness = randomness;
  n->fadeOut = fadeOut;
  // ShakeTween::Apply smooths each swing by itself, so progress along the chain of swings stays
  // even.
  n->ease = Ease::Linear;
  return Tween::Wrap(n);
}
}  // namespace

Tween Tween::ShakeRotation(Object* target, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut) {
  // A single number swings about z alone, while the position version below shakes x and y and
  // leaves z still.
  return MakeShake(target, true, duration, {0, 0, strength}, vibrato, randomness, fadeOut);
}
Tween Tween::ShakeRotation(Object* target, float duration, Vec3 strength, int vibrato, float randomness,
                           bool fadeOut) {
  return MakeShake(target, true, duration, strength, vibrato, randomness, fadeOut);
}
Tween Tween::ShakePosition(Object* target, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut) {
  return MakeShake(target, false, duration, {strength, strength, 0}, vibrato, randomness, fadeOut);
}
Tween Tween::ShakePosition(Object* target, float duration, Vec3 strength, int vibrato, float randomness,
                           bool fadeOut) {
  return MakeShake(target, false, duration, strength, vibrato, randomness, fadeOut);
}

Tween Tween::To(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
  return MakeValue<float>(target, std::move(get), std::move(set), to, duration);
}
Tween Tween::To(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                float duration) {
  return MakeValue<Color>(target, std::move(get), std::move(set), to, duration);
}
Tween Tween::To(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                float duration) {
  return MakeValue<Vec2>(target, std::move(get), std::move(set), to, duration);
}
Tween Tween::To(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                float duration) {
  return MakeValue<Vec3>(target, std::move(get), std::move(set), to, duration);
}
Tween Tween::Fade(Object* target, std::function<Color()> get, std::function<void(Color)> set, float alpha,
                  float duration) {
  // Checked here because the lambdas below would wrap an empty function in a non-empty one, and
  // calling it would throw at the first step.
  if (!get || !set) return {};
  return MakeValue<float>(
      target, [get] { return get().a; },
      [get, set](float a) {
        Color c = get();
        c.a = a;
        set(c);
      },
      alpha, duration);
}

Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return MakeValue<float>(nullptr, std::move(get), std::move(set), to, duration);
}
Tween Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  return MakeValue<Color>(nullptr, std::move(get), std::move(set), to, duration);
}

// A sequence starts out as a root like other tweens and leaves the list if it is itself added to
// another sequence.
Sequence Tween::NewSequence(Object* target) { return Sequence(Make<SequenceNode>(target)); }

// ---- every tween ----

int Tween::Kill(Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  // A copy, because callbacks may make tweens and so reallocate the real list during the loop.
  auto roots = Roots();
  for (auto& n : roots) {
    if (n->killed || n->inSequence) continue;
    if (n->hasTarget && n->target.get() == target) {
      EndNode(*n, complete);
      ++count;
    } else {
      count += n->KillInside(target, complete);
    }
  }
  return count;
}

void Tween::KillAll(bool complete) {
  auto roots = Roots();
  for (auto& n : roots)
    if (!n->killed && !n->inSequence) EndNode(*n, complete);
  Compact();
}

int Tween::ActiveCount() {
  int count = 0;
  // Killed nodes and adopted children can linger in the list until Compact, so the list's size
  // would be too high.
  for (auto& n : Roots()) count += !n->killed && !n->inSequence;
  return count;
}

void Tween::Update(float dt) {
  // Written as a negated test so that NaN is caught along with negative steps. A step of 0 still
  // runs the loop: tweens without a delay start, and those whose target is gone are ended.
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  auto& roots = Roots();
  const size_t count = roots.size();  // tweens made by callbacks start at the next update
  // The second test matters when a callback shrinks the list, as KillAll does through Compact.
  for (size_t i = 0; i < count && i < roots.size(); ++i) {
    // Holds the node by value: a callback that makes a tween can move the list's storage, and a
    // reference into it would dangle.
    std::shared_ptr<TweenNode> n = roots[i];
    if (n->killed || n->inSequence) continue;
    if (n->TargetGone()) {
      EndNode(*n, false);
      continue;
    }
    if (!n->playing) continue;
    n->GoTo(n->elapsed + dt);
    // It completed, so it is retired without onKill. An endless tween is left alone here.
    if (n->finished && !n->killed && n->loops >= 0) n->MarkKilled();
  }
  Compact();
}

// ---- settings ----

Tween& Tween::SetEase(Ease ease) {
  if (node_) node_->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (node_) node_->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (node_) {
    // Any negative count is stored as -1, and 0 becomes one round.
    node_->loops = loops < 0 ? -1 : std::max(loops, 1);
    node_->loopType = type;
  }
  return *this;
}
// Changes whose lifetime the tween follows and which Kill(target) finds it. The getter and setter
// of a Move, Scale or Rotate keep the object they were made with; a shake reads the target itself
// and so moves the new one.
Tween& Tween::SetTarget(Object* target) {
  if (node_) {
    node_->hasTarget = target != nullptr;
    node_->target = target;
  }
  return *this;
}
// A null owner clears the owner but leaves the target as it was.
Tween& Tween::BindTo(Component* owner) {
  if (node_) {
    node_->hasOwner = owner != nullptr;
    node_->owner = owner;
    if (owner) {
      node_->hasTarget = true;
      node_->target = &owner->object();
    }
  }
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  if (node_) node_->onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (node_) node_->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (node_) node_->onStepComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (node_) node_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (node_) node_->onKill = std::move(fn);
  return *this;
}

// ---- control ----

void Tween::Pause() {
  // Ignored inside a sequence, which steps its children without looking at their playing flag.
  if (node_ && !node_->inSequence) node_->playing = false;
}
void Tween::Play() {
  if (node_) node_->playing = true;
}
void Tween::Complete() {
  if (!node_ || node_->killed) return;
  if (node_->inSequence) {
    Log::Warn("Tween: a tween inside a sequence completes with its sequence");
    return;
  }
  // The callback may reset the very handle this was called on, so a second reference keeps the
  // node alive until EndNode returns.
  auto keep = node_;
  EndNode(*keep, true);
}
// Unlike Complete, this also works on a tween inside a sequence; the sequence then skips the
// killed child and keeps its timeline.
void Tween::Kill(bool complete) {
  if (!node_ || node_->killed) return;
  auto keep = node_;
  EndNode(*keep, complete);
}

bool Tween::IsActive() const { return node_ && !node_->killed; }
bool Tween::IsPlaying() const { return IsActive() && node_->playing; }
float Tween::Duration() const { return node_ ? node_->RoundDuration() : 0.0f; }
float Tween::Elapsed() const { return node_ ? node_->elapsed : 0.0f; }

// ---- sequences ----

namespace {
// The unchecked cast holds because a Sequence is either empty or built by NewSequence around a
// SequenceNode. Null stays null, and the callers test for it.
SequenceNode* AsSequence(const std::shared_ptr<TweenNode>& n) { return static_cast<SequenceNode*>(n.get()); }

// More than a test: on success it hands the child over to the sequence, so the caller must add it
// straight away. From then on Update skips the child, and Compact takes it off the root list.
bool Adoptable(SequenceNode* seq, const std::shared_ptr<TweenNode>& child) {
  if (!seq || seq->killed) return false;
  if (!child || child->killed) {
    Log::Warn("Sequence: the tween to add has already ended");
    return false;
  }
  if (child->inSequence) {
    Log::Warn("Sequence: the tween to add is already in a sequence");
    return false;
  }
  if (child.get() == seq) {
    Log::Warn("Sequence: a sequence cannot contain itself");
    return false;
  }
  // A loop of sequences would make the walks over children, such as Contains and MarkKilled,
  // recurse without end.
  if (auto* inner = dynamic_cast<SequenceNode*>(child.get()); inner && inner->Contains(seq)) {
    Log::Warn("Sequence: the sequence to add already contains this one");
    return false;
  }
  if (child->started) Log::Warn("Sequence: the tween added has already been playing");
  child->inSequence = true;
  child->playing = true;
  return true;
}
}  // namespace

Sequence& Sequence::Append(Tween t) {
  auto* s = AsSequence(node_);
  // length() includes intervals added by AppendInterval. After tweens of 2 and 1 seconds the next
  // one starts at 3. The child's span is measured as it is added, so its delay and loops should be
  // set before this call.
  if (Adoptable(s, t.node_)) s->Add(s->length(), t.node_, nullptr);
  return *this;
}
Sequence& Sequence::Join(Tween t) {
  auto* s = AsSequence(node_);
  // Starts with whatever was added last, be it a tween, an inserted one or a callback. After
  // Append of 2 seconds and Append of 1 second, a joined tween starts at 2.
  if (Adoptable(s, t.node_)) s->Add(s->lastStart, t.node_, nullptr);
  return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
  auto* s = AsSequence(node_);
  // A time that is not finite is taken as 0, and Add raises negative times to 0, so items cannot
  // begin before the timeline does.
  if (Adoptable(s, t.node_)) s->Add(std::isfinite(at) ? at : 0.0f, t.node_, nullptr);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = AsSequence(node_)) s->Pad(std::isfinite(seconds) ? seconds : 0.0f);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = AsSequence(node_)) s->ShiftAll(std::isfinite(seconds) ? seconds : 0.0f);
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = AsSequence(node_)) s->Add(s->length(), nullptr, std::move(fn));
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  if (auto* s = AsSequence(node_)) s->Add(std::isfinite(at) ? at : 0.0f, nullptr, std::move(fn));
  return *this;
}

}  // namespace engine
