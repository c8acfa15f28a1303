/*
 * Turns a time into values for single tweens, shakes and sequences. GoTo takes a time counted from
 * the node's making, delay included, finds the round and the place in it, applies that and fires
 * the callbacks passed on the way. It may run backwards, as a yoyo sequence does to its children.
 * A sequence keeps its items sorted by start and passes each child its own local time, so
 * sequences nest. Callbacks may kill the node at nearly any point, so `killed` is tested again
 * after them.
 */
#include "engine/tween/tween_node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"

namespace engine::detail {

namespace {

// The round a point of a timeline falls in, without overflowing on very long endless runs.
int RoundOf(float local, float roundLength) {
  float r = std::floor(local / roundLength);
  return r > 1e9f ? 1000000000 : static_cast<int>(r);
}

}  // namespace

// ---- one value ----

void PropertyTween::GoTo(float time) {
  // With delay 1, duration 2 and time 4.5, local is 3.5, the round is 1 and t is 0.75; a yoyo
  // mirrors odd rounds, so p is 0.25.
  if (killed) return;
  float previous = elapsed;
  elapsed = time;
  if (time < delay) {
    // Back before the start (a yoyo of the sequence around it): show the start values again.
    if (started && previous >= delay) Apply(EaseValue(ease, 0), 0);
    // Lets step and completion callbacks fire again when the surrounding sequence plays this tween
    // once more.
    lastRound_ = 0;
    finished = false;
    return;
  }
  if (!started) {
    started = true;
    // Start values are read once. `started` stays set, so later rounds and rewinds reuse them.
    Capture();
    Fire(onStart);
    if (killed) return;
  }
  const int rounds = loops < 1 ? 1 : loops;
  float local = time - delay;
  bool done = local >= FullDuration();
  int round;
  float t;
  if (done) {
    // At the exact end the general formula would land on the next round with t at 0, showing the
    // start value. The last round at t = 1 is used instead; with two yoyo rounds that is round 1
    // mirrored, so p is 0.
    round = loops < 0 ? 0 : rounds - 1;
    t = 1;
  } else if (duration <= 0) {
    round = 0;
    t = 1;
  } else {
    round = RoundOf(local, duration);
    t = std::clamp((local - static_cast<float>(round) * duration) / duration, 0.0f, 1.0f);
  }
  bool mirrored = loopType == LoopType::Yoyo && (round & 1);
  float p = mirrored ? 1 - t : t;
  Apply(EaseValue(ease, p), p);
  if (killed) return;
  if (onUpdate) onUpdate();
  if (round > lastRound_ && onStepComplete) {
    // One long step may pass many rounds, so at most 16 calls are made. The last round's own call
    // comes from SettleEnd: jumping over 3 rounds gives 2 calls here and 1 there.
    int steps = std::min(round - lastRound_, 16);
    for (int i = 0; i < steps && !killed; ++i) Fire(onStepComplete);
  }
  lastRound_ = round;
  if (killed) return;
  SettleEnd(done);
}

// Fires on arriving at the end, not on each step spent there. Moving back clears the flag, so a
// tween replayed by a looping sequence completes again.
void TweenNode::SettleEnd(bool done) {
  if (done && !finished) {
    finished = true;
    Fire(onStepComplete);
    if (!killed) Fire(onComplete);
  } else if (!done) {
    finished = false;
  }
}

void PropertyTween::JumpToEnd() {
  if (killed) return;
  if (loops >= 0) {
    GoTo(Span());
    return;
  }
  // Endless: the end of the round it is in.
  GoTo(std::max(elapsed, delay));
  // The GoTo above makes sure the start values were captured, which the Apply below depends on.
  // `finished` stays false on this path, and EndNode or KillInside then fires onComplete.
  if (killed) return;
  int round = duration > 0 ? RoundOf(std::max(elapsed - delay, 0.0f), duration) : 0;
  bool mirrored = loopType == LoopType::Yoyo && (round & 1);
  float p = mirrored ? 0.0f : 1.0f;
  Apply(EaseValue(ease, p), p);
}

// ---- shakes ----

int ShakeTween::Swings() const {
  float n = static_cast<float>(vibrato < 1 ? 1 : vibrato) * duration;
  if (!(n >= 2)) return 2;
  return n > 1e6f ? 1000000 : static_cast<int>(n);
}

void ShakeTween::Capture() {
  if (Object* o = target.get()) {
    originPosition_ = o->transform().localPosition();
    originRotation_ = o->transform().localRotation();
  }
  points_.clear();
  // A rotation swings along one line: start from a full swing. A position may swing any way.
  angle_ = rotation ? 0.0f : Random::Range(0.0f, 360.0f);
}

// Points are made on demand and kept, in order, since each angle builds on the one before: about
// half a turn further, plus the wobble.
Vec3 ShakeTween::Point(int i) {
  const int n = Swings();
  if (i >= n - 1) return {};  // the last point is the start: the shake settles where it began
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  float wobble = std::clamp(randomness, 0.0f, 180.0f);
  while (static_cast<int>(points_.size()) <= i) {
    int k = static_cast<int>(points_.size());
    angle_ += (k == 0 ? 0.0f : 180.0f) + Random::Range(-wobble, wobble);
    // With 5 swings and fadeOut the shares are 1, 0.75, 0.5 and 0.25, and the fifth point is the
    // origin itself.
    float share = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n - 1) : 1.0f;
    float c = std::cos(angle_ * kDeg), s = std::sin(angle_ * kDeg);
    Vec3 p = rotation ? Vec3{strength.x * s, strength.y * s, strength.z * c} : Vec3{strength.x * c, strength.y * s, 0};
    points_.push_back(p * share);
  }
  return points_[static_cast<size_t>(i)];
}

void ShakeTween::Apply(float e, float) {
  Object* o = target.get();
  if (!o) return;
  const int n = Swings();
  float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
  // At e = 1, s equals n, so the cap keeps the last segment with f = 1 and the shake lands on its
  // origin. With n = 5 and e = 0.5, s is 2.5: halfway from point 1 to point 2.
  int segment = std::min(static_cast<int>(s), n - 1);
  float f = s - static_cast<float>(segment);
  f = f * f * (3 - 2 * f);  // smooth in and out of each swing
  Vec3 from = segment == 0 ? Vec3{} : Point(segment - 1);
  Vec3 to = Point(segment);
  Vec3 offset = from + (to - from) * f;
  // The offset is added to the captured origin and not to the current value, so steps do not build
  // up drift.
  if (rotation)
    o->transform().SetLocalRotation((originRotation_ * Quat::FromEuler(offset)).Normalized());
  else
    o->transform().SetLocalPosition(originPosition_ + offset);
}

// ---- sequences ----

void SequenceNode::Add(float start, std::shared_ptr<TweenNode> node, std::function<void()> callback) {
  auto item = std::make_shared<Item>();
  item->start = std::max(start, 0.0f);
  item->node = std::move(node);
  item->callback = std::move(callback);
  // upper_bound places the item after those with the same start, so items at one time run in the
  // order they were added.
  auto at = std::upper_bound(items_.begin(), items_.end(), item->start,
                             [](float s, const std::shared_ptr<Item>& it) { return s < it->start; });
  items_.insert(at, item);
  lastStart = item->start;
  Recompute();
}

void SequenceNode::Pad(float seconds) {
  // The gap is kept as a minimum length, since no item marks it. A length of 3 padded by 2 gives
  // 5, and the next Append starts there.
  minLength_ = std::max(minLength_, length_) + std::max(seconds, 0.0f);
  Recompute();
}

void SequenceNode::ShiftAll(float seconds) {
  seconds = std::max(seconds, 0.0f);
  // All starts move by the same amount, so the list stays sorted.
  for (auto& it : items_) it->start += seconds;
  minLength_ += seconds;
  lastStart += seconds;
  Recompute();
}

// Runs when items are added or shifted, not when a child changes. An endless child makes the
// length infinite, which GoTo and JumpToEnd handle apart.
void SequenceNode::Recompute() {
  float len = minLength_;
  for (auto& it : items_) len = std::max(len, it->start + (it->node ? it->node->Span() : 0.0f));
  length_ = len;
}

bool SequenceNode::Contains(const TweenNode* n) const {
  for (auto& it : items_) {
    if (!it->node) continue;
    if (it->node.get() == n) return true;
    if (auto* s = dynamic_cast<SequenceNode*>(it->node.get()); s && s->Contains(n)) return true;
  }
  return false;
}

// Moves the timeline from a to b; equal values count as forward, so a callback at 0 can fire on a
// step of no length. The copied list shares its items with the real one, so the reached and done
// flags persist.
void SequenceNode::Pass(float a, float b) {
  auto items = items_;  // a callback may add to the sequence
  if (b >= a) {
    for (auto& it : items) {
      if (killed) return;
      if (it->done || b < it->start) continue;
      if (!it->node) {
        it->reached = it->done = true;
        Fire(it->callback);
        continue;
      }
      TweenNode& n = *it->node;
      if (n.killed) {
        it->done = true;
        continue;
      }
      if (n.TargetGone()) {
        n.MarkKilled();
        it->done = true;
        Fire(n.onKill);
        continue;
      }
      it->reached = true;
      n.GoTo(b - it->start);
      // A finished child is left alone from here on, so it does not overwrite a later tween on the
      // same value.
      if (b - it->start >= n.Span()) it->done = true;
    }
  } else {
    // Last to first, so that of several tweens on one value the earliest writes last and its start
    // value stands.
    for (auto r = items.rbegin(); r != items.rend(); ++r) {
      if (killed) return;
      Item& it = **r;
      if (!it.reached) continue;
      if (it.node && !it.node->killed) {
        if (it.node->TargetGone()) {
          it.node->MarkKilled();
          continue;
        }
        it.node->GoTo(std::max(b - it.start, 0.0f));
      }
      // Clearing the flag lets the item, callbacks included, play again on the next forward pass.
      it.done = false;
      if (b < it.start) it.reached = false;
    }
  }
}

// Puts children back to their start, last to first, ready for another Restart round.
void SequenceNode::Rewind() {
  for (auto r = items_.rbegin(); r != items_.rend(); ++r) {
    Item& it = **r;
    if (it.reached && it.node && !it.node->killed && !it.node->TargetGone()) it.node->GoTo(0);
    it.reached = it.done = false;
  }
}

// The opposite of Rewind: puts the items at their end so a Restart round can be run backwards.
// Timeline callbacks are marked as passed but not fired.
void SequenceNode::FastForward() {
  for (auto& it : items_) {
    if (it->node && !it->node->killed && !it->node->TargetGone() && std::isfinite(it->node->Span()))
      it->node->GoTo(it->node->Span());
    it->reached = it->done = true;
  }
}

void SequenceNode::PassRound(float a, float b) {
  // Positions count forward in each round and are mirrored for odd yoyo rounds: with length 4,
  // going from 1 to 2 becomes a pass from 3 to 2.
  if (loopType == LoopType::Yoyo && (round_ & 1)) Pass(length_ - a, length_ - b);
  else Pass(a, b);
}

void SequenceNode::GoTo(float time) {
  if (killed) return;
  elapsed = time;
  if (time < delay && !started) return;
  if (!started) {
    started = true;
    Fire(onStart);
    if (killed) return;
  }
  float local = std::max(time - delay, 0.0f);
  const int rounds = loops < 1 ? 1 : loops;
  bool done = local >= FullDuration();
  if (!(length_ > 0) || !std::isfinite(length_)) {
    // Nothing takes time (only callbacks), or an endless tween inside: one timeline, no rounds.
    float at = std::isfinite(length_) ? 0.0f : local;
    Pass(position_, at);
    position_ = at;
    if (killed) return;
    if (onUpdate) onUpdate();
    // Clears the flags so that the callbacks fire again at the next update.
    if (std::isfinite(length_) && loops < 0) Rewind();  // endless and instant: again next time
    if (done && !finished) {
      finished = true;
      Fire(onComplete);
    }
    return;
  }
  int targetRound;
  float targetPos;
  if (done) {
    targetRound = rounds - 1;
    targetPos = length_;
  } else {
    targetRound = RoundOf(local, length_);
    targetPos = std::clamp(local - static_cast<float>(targetRound) * length_, 0.0f, length_);
  }
  // Finishes the current round, then skips to just before the target instead of playing every
  // round between. Skipped rounds fire no callbacks.
  for (int guard = 0; round_ < targetRound && guard < 8 && !killed; ++guard) {
    PassRound(position_, length_);
    if (killed) return;
    if (loopType == LoopType::Restart) Rewind();
    Fire(onStepComplete);
    ++round_;
    position_ = 0;
    int skip = targetRound - round_ - 1;
    if (skip > 0) {
      // A yoyo skips an even number to keep its direction. From round 0 to 5: after round 0 the
      // skip of 3 becomes 2, then rounds 3 and 4 are played.
      if (loopType == LoopType::Yoyo && (skip & 1)) --skip;
      round_ += skip;
    }
  }
  for (int guard = 0; round_ > targetRound && guard < 8 && !killed; ++guard) {
    PassRound(position_, 0);
    // The earlier round is entered from its end, so its items must stand there first.
    if (loopType == LoopType::Restart) FastForward();
    --round_;
    position_ = length_;
  }
  if (killed) return;
  if (round_ != targetRound) {  // a jump of many rounds backwards: land there directly
    round_ = targetRound;
    position_ = targetPos;
  }
  PassRound(position_, targetPos);
  position_ = targetPos;
  if (killed) return;
  if (onUpdate) onUpdate();
  SettleEnd(done);
}

void SequenceNode::JumpToEnd() {
  if (killed) return;
  if (loops >= 0 && std::isfinite(length_)) {
    GoTo(Span());
    return;
  }
  if (!started) GoTo(std::max(elapsed, delay));
  if (killed) return;
  if (std::isfinite(length_)) {
    // Endless but with rounds of finite length: plays out the current round in its own direction.
    PassRound(position_, length_);
    position_ = length_;
    return;
  }
  // An endless tween inside: bring everything to its end in order.
  auto items = items_;
  for (auto& it : items) {
    if (killed) return;
    if (it->done) continue;
    it->reached = it->done = true;
    if (!it->node) Fire(it->callback);
    else if (!it->node->killed && !it->node->TargetGone()) it->node->JumpToEnd();
  }
}

// Children go too, so handles to them report inactive.
void SequenceNode::MarkKilled() {
  killed = true;
  for (auto& it : items_)
    if (it->node) it->node->MarkKilled();
}

int SequenceNode::KillInside(Object* o, bool complete) {
  int count = 0;
  for (auto& it : items_) {
    if (!it->node || it->node->killed) continue;
    TweenNode& n = *it->node;
    if (n.hasTarget && n.target.get() == o) {
      if (complete) {
        n.JumpToEnd();
        // True for an endless child, whose JumpToEnd does not fire onComplete; a finite one has
        // already done so.
        if (!n.finished) {
          n.finished = true;
          Fire(n.onComplete);
        }
      } else {
        Fire(n.onKill);
      }
      n.MarkKilled();
      ++count;
    } else {
      count += n.KillInside(o, complete);
    }
  }
  return count;
}

void SequenceNode::ReleaseCallbacks() {
  TweenNode::ReleaseCallbacks();
  for (auto& it : items_) {
    // A callback may hold a handle to its own sequence, a cycle of shared pointers that would keep
    // both alive.
    it->callback = nullptr;
    if (it->node) it->node->ReleaseCallbacks();
  }
}

}  // namespace engine::detail
