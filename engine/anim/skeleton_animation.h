// SkeletonAnimation: a skeleton-animated figure on an object, and SkeletonGraphic, the same figure
// drawn inside a UI canvas. Both advance once per frame after the tweens (the animation system,
// order 25) and take the pose their tracks give then; the renderers only read it. The pose is
// worked out when it is first read (drawn, bounds, a bone), so a figure nobody reads in a frame
// costs no posing, and one whose tracks stand still keeps its pose.
//
// The world's figures are drawn by the cameras (engine/render/skeleton_drawing.h), canvas figures
// by their canvas. For renderers: CollectDrawItems gives, back to front, every visible picture with its image path
// (an SVG below the content root), its transform to the world (or to whatever placement the
// caller passes, such as a canvas rectangle), its size and pivot, its corners, and its colour
// (`color`, the whole figure's tint, times the slot's colour). sortingLayerName and sortingOrder say
// where among the world's sprites the figure goes. GetBounds is the world box around the pictures,
// skeletonHeight the figure's reference height from its data.
//
// A missing or broken skeleton file is logged once; the component then shows nothing and every call
// does nothing. An unknown or empty animation name keeps what plays and logs a warning.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"  // AddComponent<SkeletonAnimation>

namespace engine {

class SkeletonAnimation : public Component {
 public:
  // ---- scene fields ----
  std::string skeletonDataAsset;  // "skeletons/lion.json", below the content root
  std::string animationName;      // played on track 0 from the start ("" for none)
  bool loop = true;               // whether that first animation loops
  float timeScale = 1;            // 2 plays twice as fast; 0 holds the pose
  Color color = Color::white();   // tint of the whole figure
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // ---- playing ----
  // Replace what plays on a track / queue after it; false (and nothing changes) for a name the
  // skeleton lacks, an empty name or a component without a skeleton.
  bool SetAnimation(int track, const std::string& name, bool loop);
  bool AddAnimation(int track, const std::string& name, bool loop, float delay = 0);
  void ClearTrack(int track);
  // The name playing on a track, "" when none.
  std::string CurrentAnimation(int track = 0) const;
  void SetDefaultMix(float seconds);
  void SetMix(const std::string& from, const std::string& to, float seconds);
  bool HasAnimation(const std::string& name) const;

  // ---- listening ----
  // Every start, event, completion and end, in the frame it happens. Listeners of a subscriber
  // that is destroyed are dropped; several may listen. A listener may set animations.
  using Listener = std::function<void(const AnimationNotice&)>;
  void Subscribe(Component* subscriber, Listener listener);
  void Unsubscribe(Component* subscriber);
  // Only the events, by name and string.
  void SubscribeEvents(Component* subscriber, std::function<void(const std::string& name, const std::string& text)> fn);

  // ---- the figure ----
  // Loads the skeleton if it is not loaded (or the asset changed); false when it cannot be.
  bool Initialize();
  bool valid() const { return skeleton_ != nullptr; }
  const Skeleton* skeleton() const { return skeleton_.get(); }
  const SkeletonData* skeletonData() const { return data_.get(); }
  float skeletonHeight() const { return data_ ? data_->height : 0.0f; }
  // The object's transform as a 2D placement (position, rotation about z, scale).
  Affine2D WorldPlacement() const;
  void CollectDrawItems(std::vector<SkeletonDrawItem>& out) const;
  void CollectDrawItems(const Affine2D& placement, std::vector<SkeletonDrawItem>& out) const;
  // The world box around every visible picture (a point at the object when none is visible).
  Bounds GetBounds() const;
  // Drawn by a canvas rather than among the world's sprites.
  virtual bool drawsInCanvas() const { return false; }

  // Advances the animations by dt seconds (times timeScale), tells the listeners and poses the
  // figure. The animation system calls it every frame; tests and benchmarks may call it directly.
  void Advance(float dt);
  // Advances every active figure, as the animation system does each frame.
  static void AdvanceAll(float dt);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  struct Subscription {
    Handle<Component> subscriber;
    bool bound = false;  // a subscriber was given (its death ends the subscription)
    Listener listener;
  };
  void Pose();

  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  std::string loadedAsset_;
  std::string failedAsset_;
  bool failed_ = false;
  std::vector<Subscription> subscriptions_;
  std::vector<AnimationNotice> notices_;
};

// The same figure as a UI element: a canvas places and draws it (engine/ui/canvas.h), standing on
// its element's pivot with one skeleton unit per canvas unit times the element's scale. It takes
// no touches.
class SkeletonGraphic : public SkeletonAnimation {
 public:
  bool drawsInCanvas() const override { return true; }
};

}  // namespace engine
