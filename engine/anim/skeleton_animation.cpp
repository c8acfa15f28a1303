#include "engine/anim/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Every figure, in the order they woke: the animation system advances them in this order.
std::vector<Handle<SkeletonAnimation>>& Figures() {
  static std::vector<Handle<SkeletonAnimation>> figures;
  return figures;
}

class AnimationSystem : public System {
 public:
  void AfterUpdate() override { SkeletonAnimation::AdvanceAll(Time::deltaTime); }
  void Reset() override { Figures().clear(); }
};
AnimationSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 25), true);

template <class T>
void DescribeFigure(TypeBuilder<T>& t) {
  t.template field<std::string>("skeletonDataAsset", &T::skeletonDataAsset);
  t.template field<std::string>("animationName", &T::animationName);
  t.template field<bool>("loop", &T::loop);
  t.template field<float>("timeScale", &T::timeScale);
  t.template field<Color>("color", &T::color);
  t.template field<std::string>("sortingLayerName", &T::sortingLayerName);
  t.template field<int>("sortingOrder", &T::sortingOrder);
}

}  // namespace

ZV_COMPONENT(SkeletonAnimation) { DescribeFigure(t); }
ZV_COMPONENT(SkeletonGraphic) { DescribeFigure(t); }

void SkeletonAnimation::Awake() {
  Figures().push_back(Handle<SkeletonAnimation>(this));
  // A figure made in code gets its asset after Awake; it loads on first use instead.
  if (!skeletonDataAsset.empty()) Initialize();
}

void SkeletonAnimation::Start() { Initialize(); }

void SkeletonAnimation::OnDestroy() { subscriptions_.clear(); }

bool SkeletonAnimation::Initialize() {
  if (skeleton_ && loadedAsset_ == skeletonDataAsset) return true;
  if (failed_ && failedAsset_ == skeletonDataAsset) return false;
  auto data = SkeletonData::Load(skeletonDataAsset);
  if (!data) {
    Log::Error("SkeletonAnimation on \"", object().name, "\": no skeleton; the figure stays empty");
    failed_ = true;
    failedAsset_ = skeletonDataAsset;
    data_.reset();
    skeleton_.reset();
    state_.reset();
    return false;
  }
  failed_ = false;
  data_ = data;
  skeleton_ = std::make_unique<Skeleton>(data);
  state_ = std::make_unique<AnimationState>(data);
  loadedAsset_ = skeletonDataAsset;
  if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);
  Pose();
  return true;
}

bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loopIt) {
  if (!Initialize()) return false;
  return state_->SetAnimation(track, name, loopIt);
}

bool SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loopIt, float delay) {
  if (!Initialize()) return false;
  return state_->AddAnimation(track, name, loopIt, delay);
}

void SkeletonAnimation::ClearTrack(int track) {
  if (Initialize()) state_->ClearTrack(track);
}

std::string SkeletonAnimation::CurrentAnimation(int track) const { return state_ ? state_->CurrentName(track) : ""; }

void SkeletonAnimation::SetDefaultMix(float seconds) {
  if (Initialize()) state_->SetDefaultMix(seconds);
}

void SkeletonAnimation::SetMix(const std::string& from, const std::string& to, float seconds) {
  if (Initialize()) state_->SetMix(from, to, seconds);
}

bool SkeletonAnimation::HasAnimation(const std::string& name) const {
  return data_ && data_->FindAnimation(name) != nullptr;
}

void SkeletonAnimation::Subscribe(Component* subscriber, Listener listener) {
  if (!listener) return;
  Subscription s;
  s.subscriber = subscriber;
  s.bound = subscriber != nullptr;
  s.listener = std::move(listener);
  subscriptions_.push_back(std::move(s));
}

void SkeletonAnimation::Unsubscribe(Component* subscriber) {
  subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                      [subscriber](const Subscription& s) { return s.bound && s.subscriber.get() == subscriber; }),
                       subscriptions_.end());
}

void SkeletonAnimation::SubscribeEvents(Component* subscriber,
                                        std::function<void(const std::string&, const std::string&)> fn) {
  if (!fn) return;
  Subscribe(subscriber, [fn = std::move(fn)](const AnimationNotice& n) {
    if (n.kind == AnimationNotice::Kind::Event) fn(n.name, n.text);
  });
}

// Worked out when something reads the figure (a camera, a canvas, its bounds, a bone): a figure
// nobody looks at costs nothing, and one whose tracks stand still is not posed again.
void SkeletonAnimation::Pose() {
  if (state_ && skeleton_) state_->ApplyLater(*skeleton_);
}

void SkeletonAnimation::Advance(float dt) {
  if (!(skeleton_ && loadedAsset_ == skeletonDataAsset) && !Initialize()) return;
  float scale = std::isfinite(timeScale) ? std::max(timeScale, 0.0f) : 0.0f;
  // Most frames of a looping figure only move its clock: nothing to tell, posed when read.
  if (state_->QuietStep(dt * scale, *skeleton_)) return;
  notices_.clear();
  state_->Update(dt * scale, notices_);
  if (!notices_.empty()) {
    subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                        [](const Subscription& s) { return s.bound && !s.subscriber.get(); }),
                         subscriptions_.end());
    // Listeners may subscribe, set animations or destroy things: work on copies.
    std::vector<AnimationNotice> notices;
    notices.swap(notices_);
    Handle<SkeletonAnimation> self(this);
    for (const AnimationNotice& n : notices) {
      auto subs = subscriptions_;
      for (auto& s : subs) {
        if (s.bound && !s.subscriber.get()) continue;
        s.listener(n);
        if (!self.get()) return;  // a listener destroyed this figure at once
      }
    }
  }
  Pose();
}

void SkeletonAnimation::AdvanceAll(float dt) {
  // Figures made by listeners start next frame: only those there at the start are visited (they
  // are only ever added at the end). A call from inside a listener visits the list as it stands
  // then; only the outermost call drops the figures found gone, after its walk.
  auto& figures = Figures();
  static bool advancing = false;
  const bool outer = !advancing;
  advancing = true;
  bool gone = false;
  const size_t count = figures.size();
  for (size_t i = 0; i < count && i < figures.size(); ++i) {
    SkeletonAnimation* f = figures[i].get();
    if (!f) {
      gone = true;
      continue;
    }
    if (!f->enabled()) continue;
    const Object& o = f->object();
    if (!o.activeInHierarchy() || o.destroyed()) continue;
    f->Advance(dt);
  }
  if (!outer) return;
  advancing = false;
  if (gone)
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](const Handle<SkeletonAnimation>& h) { return !h.get(); }),
                  figures.end());
}

Affine2D SkeletonAnimation::WorldPlacement() const {
  const Transform& t = object().transform();
  Vec3 p = t.position();
  Vec3 s = t.lossyScale();
  return Affine2D::FromTRS(p.x, p.y, t.rotation().ZDegrees(), s.x, s.y);
}

void SkeletonAnimation::CollectDrawItems(std::vector<SkeletonDrawItem>& out) const {
  CollectDrawItems(WorldPlacement(), out);
}

void SkeletonAnimation::CollectDrawItems(const Affine2D& placement, std::vector<SkeletonDrawItem>& out) const {
  if (skeleton_) skeleton_->CollectDrawItems(placement, color, out);
}

Bounds SkeletonAnimation::GetBounds() const {
  Vec3 p = object().transform().position();
  Vec2 lo, hi;
  if (!skeleton_ || !skeleton_->PlacedBounds(WorldPlacement(), lo, hi)) return {p, {}};
  return {{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, p.z}, {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, 0}};
}

}  // namespace engine
