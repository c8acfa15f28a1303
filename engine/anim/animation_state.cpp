#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {

namespace {

float Wrap180(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float Mixed(float from, float to, float w) { return from + (to - from) * w; }

int KeyedIndex(TimelineKind kind, int target) { return target * 4 + static_cast<int>(kind); }

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)), defaultMix_(data_->defaultMix) {}

const AnimationData* AnimationState::Find(const std::string& name, const char* what) const {
  if (name.empty()) {
    Log::Warn("Skeleton \"", data_->file, "\": ", what, " with an empty animation name ignored");
    return nullptr;
  }
  const AnimationData* a = data_->FindAnimation(name);
  if (!a) Log::Warn("Skeleton \"", data_->file, "\": no animation \"", name, "\" (", what, " ignored)");
  return a;
}

AnimationState::Track* AnimationState::GetTrack(int track, const char* what) {
  if (track < 0 || track >= kMaxTracks) {
    Log::Warn("Skeleton \"", data_->file, "\": ", what, " on track ", track, " ignored (tracks 0 to ",
              kMaxTracks - 1, ")");
    return nullptr;
  }
  if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(static_cast<size_t>(track) + 1);
  return &tracks_[static_cast<size_t>(track)];
}

void AnimationState::SetMix(const std::string& from, const std::string& to, float seconds) {
  seconds = seconds > 0 ? seconds : 0;
  for (auto& m : mixes_)
    if (m.first.first == from && m.first.second == to) {
      m.second = seconds;
      return;
    }
  mixes_.push_back({{from, to}, seconds});
}

float AnimationState::Mix(const std::string& from, const std::string& to) const {
  for (const auto& m : mixes_)
    if (m.first.first == from && m.first.second == to) return m.second;
  auto it = data_->mixes.find({from, to});
  return it != data_->mixes.end() ? it->second : defaultMix_;
}

void AnimationState::Begin(int track, std::unique_ptr<Entry> entry, std::vector<AnimationNotice>& notices) {
  Track& tr = tracks_[static_cast<size_t>(track)];
  if (tr.current) {
    std::unique_ptr<Entry> old = std::move(tr.current);
    old->from.reset();  // one fade at a time: an older one ends now
    float mix = old->time >= 0 ? Mix(old->animation->name, entry->animation->name) : 0.0f;
    AnimationNotice end;
    end.kind = AnimationNotice::Kind::End;
    end.track = track;
    end.animation = old->animation->name;
    notices.push_back(end);
    if (mix > 0) {
      entry->mixDuration = mix;
      entry->mixTime = 0;
      entry->from = std::move(old);
    }
  }
  AnimationNotice start;
  start.kind = AnimationNotice::Kind::Start;
  start.track = track;
  start.animation = entry->animation->name;
  notices.push_back(start);
  tr.current = std::move(entry);
}

bool AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  Freeze();
  const AnimationData* a = Find(name, "SetAnimation");
  if (!a) return false;
  Track* tr = GetTrack(track, "SetAnimation");
  if (!tr) return false;
  tr->queue.clear();
  auto e = std::make_unique<Entry>();
  e->animation = a;
  e->loop = loop;
  Begin(track, std::move(e), pending_);
  return true;
}

bool AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
  const AnimationData* a = Find(name, "AddAnimation");
  if (!a) return false;
  Track* tr = GetTrack(track, "AddAnimation");
  if (!tr) return false;
  if (!std::isfinite(delay)) delay = 0;
  auto e = std::make_unique<Entry>();
  e->animation = a;
  e->loop = loop;
  if (!tr->current) {
    Freeze();
    e->time = -std::max(delay, 0.0f);
    Begin(track, std::move(e), pending_);
    return true;
  }
  const Entry* last = tr->queue.empty() ? tr->current.get() : tr->queue.back().get();
  float d = last->animation->duration;
  float end = d;
  if (last == tr->current.get()) {
    if (last->loop && d > 0) end = d * (std::floor(std::max(last->time, 0.0f) / d) + 1);
    else end = std::max(d, last->time);  // one that has ended holds its pose: "after it" is now
  }
  e->startAt = std::max(end + delay, 0.0f);
  tr->queue.push_back(std::move(e));
  return true;
}

void AnimationState::ClearTrack(int track) {
  Freeze();
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  Track& tr = tracks_[static_cast<size_t>(track)];
  if (tr.current) {
    AnimationNotice end;
    end.kind = AnimationNotice::Kind::End;
    end.track = track;
    end.animation = tr.current->animation->name;
    pending_.push_back(end);
  }
  tr.current.reset();
  tr.queue.clear();
}

void AnimationState::ClearTracks() {
  for (int t = 0; t < static_cast<int>(tracks_.size()); ++t) ClearTrack(t);
}

void AnimationState::Advance(int track, Entry& e, float from, float to, std::vector<AnimationNotice>& notices) const {
  const AnimationData& anim = *e.animation;
  float a = std::max(from, 0.0f), b = to;
  if (b < 0 || b < a) return;
  const float d = anim.duration;
  auto fire = [&](float s, float t, bool inclusiveEnd) {
    for (const EventKey& k : anim.events) {
      if (k.time < s) continue;
      if (k.time > t || (k.time == t && !inclusiveEnd)) break;
      AnimationNotice n;
      n.kind = AnimationNotice::Kind::Event;
      n.track = track;
      n.animation = anim.name;
      n.name = data_->events[static_cast<size_t>(k.event)].name;
      n.text = k.string;
      n.time = k.time;
      notices.push_back(n);
    }
  };
  auto complete = [&] {
    ++e.completions;
    AnimationNotice n;
    n.kind = AnimationNotice::Kind::Complete;
    n.track = track;
    n.animation = anim.name;
    n.loops = e.completions;
    notices.push_back(n);
  };
  if (!(d > 0)) {
    // Nothing but a moment: its events and one completion.
    if (e.completions == 0) {
      fire(0, 0, true);
      complete();
    }
    return;
  }
  if (b == a) return;
  if (!e.loop) {
    if (a >= d) return;
    bool ends = b >= d;
    fire(a, std::min(b, d), ends);
    if (ends) complete();
    return;
  }
  float la = std::floor(a / d), lb = std::floor(b / d);
  if (lb - la > 64) la = lb - 64;  // a huge step: only the last rounds count
  if (anim.events.empty()) {
    // Nothing to fire: only the rounds that ended.
    for (float l = la; l < lb; l += 1) complete();
    return;
  }
  for (float l = la; l <= lb; l += 1) {
    float s = l == la ? std::max(a - l * d, 0.0f) : 0.0f;
    float t = l == lb ? b - l * d : d;
    fire(s, t, false);
    if (l < lb) complete();
  }
}

void AnimationState::Update(float dt, std::vector<AnimationNotice>& notices) {
  Freeze();
  for (auto& n : pending_) notices.push_back(std::move(n));
  pending_.clear();
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  for (int t = 0; t < static_cast<int>(tracks_.size()); ++t) {
    Track& tr = tracks_[static_cast<size_t>(t)];
    if (!tr.current) continue;
    Entry& cur = *tr.current;
    float before = cur.time;
    cur.time += dt;
    if (cur.from) {
      cur.from->time += dt;
      cur.mixTime += dt;
      if (cur.mixTime >= cur.mixDuration) cur.from.reset();
    }
    Advance(t, cur, before, cur.time, notices);
    for (int guard = 0; guard < 64 && !tr.queue.empty() && tr.current->time >= tr.queue.front()->startAt; ++guard) {
      std::unique_ptr<Entry> next = std::move(tr.queue.front());
      tr.queue.pop_front();
      float overflow = tr.current->time - next->startAt;
      next->time = 0;
      Begin(t, std::move(next), notices);
      Entry& now = *tr.current;
      now.time = overflow;
      if (now.from) now.mixTime = std::min(overflow, now.mixDuration);
      Advance(t, now, 0, overflow, notices);
    }
  }
}

float AnimationState::AnimationTime(const Entry& e) {
  float d = e.animation->duration;
  float t = std::max(e.time, 0.0f);
  if (!(d > 0)) return 0;
  if (e.loop) return t < d ? t : std::fmod(t, d);  // within the first round fmod gives t itself
  return std::min(t, d);
}

namespace {
// The last pose worked out for each figure data: a herd of one kind playing the same animation in
// step (they landed together) takes it as it stands instead of working it out again.
struct PoseMemo {
  std::shared_ptr<const SkeletonData> data;  // kept, so that its address names no other
  AnimationState::PoseInput input;
  std::unique_ptr<Skeleton> pose;
};
std::unordered_map<const SkeletonData*, PoseMemo>& PoseMemos() {
  static std::unordered_map<const SkeletonData*, PoseMemo> memos;
  return memos;
}
constexpr size_t kMaxPoseMemos = 256;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

bool AnimationState::PoseInput::operator==(const PoseInput& o) const {
  if (tracks.size() != o.tracks.size()) return false;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackPose &a = tracks[i], &b = o.tracks[i];
    if (a.animation != b.animation || !SameBits(a.time, b.time) || a.from != b.from || !SameBits(a.fromTime, b.fromTime) ||
        !SameBits(a.share, b.share))
      return false;
  }
  return true;
}

// Only what posing reads: the time within each animation (a looping one's round and a finished
// one's overrun make no difference) and the share of a fade.
void AnimationState::TakePoseInput(PoseInput& out) const {
  out.tracks.resize(tracks_.size());
  for (size_t i = 0; i < tracks_.size(); ++i) {
    TrackPose& p = out.tracks[i];
    p = TrackPose{};
    const Track& tr = tracks_[i];
    if (!tr.current || tr.current->time < 0) continue;
    const Entry& cur = *tr.current;
    p.animation = cur.animation;
    p.time = AnimationTime(cur);
    if (cur.from) {
      p.from = cur.from->animation;
      p.fromTime = AnimationTime(*cur.from);
      p.share = cur.mixDuration > 0 ? std::clamp(cur.mixTime / cur.mixDuration, 0.0f, 1.0f) : 1.0f;
    }
  }
}

void AnimationState::Apply(Skeleton& sk) const {
  static PoseInput input;
  TakePoseInput(input);
  Apply(input, sk);
}

void AnimationState::Apply(const PoseInput& input, Skeleton& sk) const {
  sk.Defer(nullptr);  // overwritten whole
  auto& memos = PoseMemos();
  if (auto it = memos.find(data_.get());
      it != memos.end() && it->second.pose && &it->second.pose->data() == &sk.data() && it->second.input == input) {
    sk.CopyPose(*it->second.pose);
  } else {
    ApplyTracks(input, sk);
    if (memos.size() >= kMaxPoseMemos && !memos.count(data_.get())) memos.clear();
    PoseMemo& memo = memos[data_.get()];
    memo.data = data_;
    memo.input = input;
    if (memo.pose && &memo.pose->data() == &sk.data())
      memo.pose->CopyPose(sk);
    else
      memo.pose = std::make_unique<Skeleton>(sk);
  }
  heldBy_ = &sk;
  held_ = input;
  heldChanges_ = sk.changes();
}

void AnimationState::ApplyLater(Skeleton& sk) {
  // A pose still waiting is replaced by this one: a pose nobody read is never made, and what the
  // tracks give is taken when it is read (or before they change).
  lazy_ = true;
  sk.Defer(this);
}

void AnimationState::PoseNow(Skeleton& sk) const {
  Freeze();
  // The skeleton still holds the pose this input gave it: nothing to do.
  if (heldBy_ == &sk && heldChanges_ == sk.changes() && later_ == held_) return;
  Apply(later_, sk);
}

namespace {
// The smallest time whose round number (floor(time / d), as the clocks work it out) is above
// `round`, or 0 when it cannot be found within a few steps.
float RoundEnd(float round, float d) {
  auto past = [&](float x) { return std::floor(x / d) > round; };
  float x = (round + 1) * d;
  for (int guard = 0; guard < 64; ++guard) {
    if (!past(x)) {
      x = std::nextafter(x, std::numeric_limits<float>::infinity());
      continue;
    }
    const float lower = std::nextafter(x, 0.0f);
    if (!past(lower)) return x;
    x = lower;
  }
  return 0;
}
}  // namespace

bool AnimationState::QuietStep(float dt, Skeleton& sk) {
  if (!pending_.empty() || tracks_.size() != 1 || !(dt >= 0) || !std::isfinite(dt)) return false;
  Track& tr = tracks_[0];
  if (!tr.current) return false;
  Entry& cur = *tr.current;
  const AnimationData& anim = *cur.animation;
  const float d = anim.duration;
  if (!(d > 0) || !(cur.time >= 0)) return false;
  const float to = cur.time + dt;
  // The next queued one would start.
  if (!tr.queue.empty() && !(to < tr.queue.front()->startAt)) return false;
  // The events Update would fire are those from the start of the step to its end (left out), as
  // Advance works them out; an event there makes the step tell something.
  auto passesAnEvent = [&anim](float s, float t) {
    for (const EventKey& k : anim.events) {
      if (k.time < s) continue;
      return !(k.time >= t);
    }
    return false;
  };
  if (cur.loop) {
    if (!(to < cur.quietUntil)) {
      // The clock has moved on since the round's end was found (or it never was): find it for the
      // round the clock is in now. A step that reaches it completes the round: not quiet.
      cur.quietRound = std::floor(cur.time / d);
      cur.quietUntil = RoundEnd(cur.quietRound, d);
      if (!(to < cur.quietUntil)) return false;
    }
    // The clock stays in round quietRound: it only grows, and it was in that round when the
    // round's end was found.
    const float l = cur.quietRound;
    if (!anim.events.empty() && passesAnEvent(std::max(cur.time - l * d, 0.0f), to - l * d)) return false;
  } else if (cur.time < d) {
    // Not played to its end yet (one that has ended holds its pose and tells nothing more).
    if (!(to < d) || passesAnEvent(cur.time, to)) return false;
  }
  // What Update would do: the clocks move, a fade that is done ends, and nothing is told.
  cur.time = to;
  if (cur.from) {
    cur.from->time += dt;
    cur.mixTime += dt;
    if (cur.mixTime >= cur.mixDuration) cur.from.reset();
  }
  ApplyLater(sk);
  return true;
}

void AnimationState::ApplyTracks(const PoseInput& input, Skeleton& sk) const {
  sk.SetToSetupPose();
  const SkeletonData& data = *data_;
  auto& bones = sk.bones();
  auto& slots = sk.slots();
  std::vector<bool> keyed;

  auto applyValues = [&](const AnimationData& animation, float t, float w) {
    float v[4];
    for (const ValueTimeline& tl : animation.values) {
      tl.Evaluate(t, v);
      size_t i = static_cast<size_t>(tl.target);
      switch (tl.kind) {
        case TimelineKind::Rotate: {
          BonePose& p = bones[i];
          float target = data.bones[i].rotation + v[0];
          p.rotation += Wrap180(target - p.rotation) * w;
          if (w >= 1) p.rotation = target;
          break;
        }
        case TimelineKind::Translate: {
          BonePose& p = bones[i];
          p.x = Mixed(p.x, data.bones[i].x + v[0], w);
          p.y = Mixed(p.y, data.bones[i].y + v[1], w);
          break;
        }
        case TimelineKind::Scale: {
          BonePose& p = bones[i];
          p.scaleX = Mixed(p.scaleX, data.bones[i].scaleX * v[0], w);
          p.scaleY = Mixed(p.scaleY, data.bones[i].scaleY * v[1], w);
          break;
        }
        case TimelineKind::Color: {
          Color& c = slots[i].color;
          const Color& s = data.slots[i].color;
          c = {Mixed(c.r, s.r * v[0], w), Mixed(c.g, s.g * v[1], w), Mixed(c.b, s.b * v[2], w),
               Mixed(c.a, s.a * v[3], w)};
          break;
        }
      }
    }
    for (const AttachmentTimeline& tl : animation.attachments) {
      int a = tl.Evaluate(t);
      if (a != -2) slots[static_cast<size_t>(tl.slot)].attachment = a;
    }
  };

  for (const TrackPose& tr : input.tracks) {
    if (!tr.animation) continue;
    if (!tr.from) {
      applyValues(*tr.animation, tr.time, 1);
      continue;
    }
    // A fade: the old pose in full, the new one over it by the share of the mix done, and what
    // only the old one moved eases back to the setup pose.
    const float share = tr.share;
    applyValues(*tr.from, tr.fromTime, 1);
    applyValues(*tr.animation, tr.time, share);
    keyed.assign(std::max(data.bones.size(), data.slots.size()) * 4, false);
    for (const ValueTimeline& tl : tr.animation->values) keyed[static_cast<size_t>(KeyedIndex(tl.kind, tl.target))] = true;
    for (const ValueTimeline& tl : tr.from->values) {
      if (keyed[static_cast<size_t>(KeyedIndex(tl.kind, tl.target))]) continue;
      size_t i = static_cast<size_t>(tl.target);
      const BoneData& b = data.bones[std::min(i, data.bones.size() - 1)];
      switch (tl.kind) {
        case TimelineKind::Rotate: bones[i].rotation += Wrap180(b.rotation - bones[i].rotation) * share; break;
        case TimelineKind::Translate:
          bones[i].x = Mixed(bones[i].x, b.x, share);
          bones[i].y = Mixed(bones[i].y, b.y, share);
          break;
        case TimelineKind::Scale:
          bones[i].scaleX = Mixed(bones[i].scaleX, b.scaleX, share);
          bones[i].scaleY = Mixed(bones[i].scaleY, b.scaleY, share);
          break;
        case TimelineKind::Color: {
          Color& c = slots[i].color;
          const Color& s = data.slots[i].color;
          c = {Mixed(c.r, s.r, share), Mixed(c.g, s.g, share), Mixed(c.b, s.b, share), Mixed(c.a, s.a, share)};
          break;
        }
      }
    }
  }
  sk.UpdateWorldTransform();
}

std::string AnimationState::CurrentName(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[static_cast<size_t>(track)].current) return "";
  return tracks_[static_cast<size_t>(track)].current->animation->name;
}

float AnimationState::CurrentTime(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[static_cast<size_t>(track)].current) return 0;
  return tracks_[static_cast<size_t>(track)].current->time;
}

bool AnimationState::CurrentLoops(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[static_cast<size_t>(track)].current) return false;
  return tracks_[static_cast<size_t>(track)].current->loop;
}

int AnimationState::QueuedCount(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return 0;
  return static_cast<int>(tracks_[static_cast<size_t>(track)].queue.size());
}

}  // namespace engine
