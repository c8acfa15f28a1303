// One posed figure: the local and world transform of each bone and the colour and picture of each
// slot, from shared SkeletonData. Knows nothing of objects or where it is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/affine.h"
#include "engine/anim/skeleton_data.h"

namespace engine {

struct BonePose {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotPose {
  Color color;
  int attachment = -1;
};

// One picture to draw, back to front. `transform` maps the picture's own space (skeleton units,
// origin at its pivot, x right, y up) to where it is drawn; the picture covers x from
// -width * pivot.x to width * (1 - pivot.x) and y likewise. `corners` are that rectangle's corners
// already transformed: lower-left, lower-right, upper-right, upper-left.
struct SkeletonDrawItem {
  const std::string* image = nullptr;  // path below the content root; lives as long as the data
  Affine2D transform;
  float width = 0, height = 0;
  Vec2 pivot{0.5f, 0.5f};
  Color color;  // the whole figure's tint times the slot's colour
  Vec2 corners[4];
  int slot = 0;
};

class Skeleton;

// Works out a figure's pose when it is first read rather than when it was asked for (a figure
// nobody draws or reads this frame costs nothing): see Skeleton::Defer.
class DeferredPose {
 public:
  virtual ~DeferredPose() = default;
  // Poses `skeleton` as it was to be posed when the pose was deferred.
  virtual void PoseNow(Skeleton& skeleton) const = 0;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);
  // A copy takes the pose as it reads (a deferred one worked out first), without the deferral.
  Skeleton(const Skeleton& other);
  Skeleton& operator=(const Skeleton& other);
  Skeleton(Skeleton&& other) noexcept = default;
  Skeleton& operator=(Skeleton&& other) noexcept = default;

  const SkeletonData& data() const { return *data_; }
  std::vector<BonePose>& bones() { return Touched(), bones_; }
  const std::vector<BonePose>& bones() const { return Settle(), bones_; }
  std::vector<SlotPose>& slots() { return Touched(), slots_; }
  const std::vector<SlotPose>& slots() const { return Settle(), slots_; }

  void SetToSetupPose();
  // Takes the local and world pose of another figure made from the same data.
  void CopyPose(const Skeleton& from) {
    from.Settle();
    Drop();
    bones_ = from.bones_;
    slots_ = from.slots_;
    world_ = from.world_;
  }
  // Recomputes the world transform of every bone from the local poses.
  void UpdateWorldTransform();
  // A bone's transform in skeleton space (root's parent = identity), after UpdateWorldTransform.
  const Affine2D& BoneWorld(int bone) const { return Settle(), world_[static_cast<size_t>(bone)]; }
  const Affine2D* FindBoneWorld(const std::string& name) const;

  // The pose is to be worked out by `by` when anything of the figure is next read or changed
  // (every accessor works it out first, so what reads it sees what it would have seen had it been
  // posed now). `by` must outlive the deferral; nullptr drops a pending one (the caller is about to
  // overwrite the whole pose).
  void Defer(const DeferredPose* by) { deferred_ = by; }
  bool deferred() const { return deferred_ != nullptr; }
  // Grows whenever the pose is changed through this figure (not by a deferral worked out): a
  // poser can tell that the pose it left is still there.
  uint64_t changes() const { return changes_; }

  // Every visible picture, back to front, placed by `placement` (the object's transform in the
  // world, or a rectangle of a canvas) and tinted by `tint`.
  void CollectDrawItems(const Affine2D& placement, Color tint, std::vector<SkeletonDrawItem>& out) const;
  // The box around every visible picture in skeleton space; false if nothing is visible.
  bool LocalBounds(Vec2& min, Vec2& max) const;
  // The same box with the pictures placed by `placement` (the corners CollectDrawItems gives).
  bool PlacedBounds(const Affine2D& placement, Vec2& min, Vec2& max) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<BonePose> bones_;
  std::vector<SlotPose> slots_;
  std::vector<Affine2D> world_;
  mutable const DeferredPose* deferred_ = nullptr;
  uint64_t changes_ = 0;

  // Calls fn(slot, pose, attachment, transform, corners) for every visible picture, back to front.
  template <class Fn>
  void ForEachPicture(const Affine2D& placement, Fn&& fn) const;
  void Settle() const {
    if (!deferred_) return;
    const DeferredPose* by = deferred_;
    deferred_ = nullptr;
    by->PoseNow(const_cast<Skeleton&>(*this));
  }
  void Drop() {
    deferred_ = nullptr;
    ++changes_;
  }
  void Touched() {
    Settle();
    ++changes_;
  }
};

}  // namespace engine
