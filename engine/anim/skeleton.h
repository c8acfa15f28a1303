// One posed figure: the local and world transform of each bone and the colour and picture of each
// slot, from shared SkeletonData. Knows nothing of objects or where it is drawn.
#pragma once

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

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  std::vector<BonePose>& bones() { return bones_; }
  const std::vector<BonePose>& bones() const { return bones_; }
  std::vector<SlotPose>& slots() { return slots_; }
  const std::vector<SlotPose>& slots() const { return slots_; }

  void SetToSetupPose();
  // Takes the local and world pose of another figure made from the same data.
  void CopyPose(const Skeleton& from) {
    bones_ = from.bones_;
    slots_ = from.slots_;
    world_ = from.world_;
  }
  // Recomputes the world transform of every bone from the local poses.
  void UpdateWorldTransform();
  // A bone's transform in skeleton space (root's parent = identity), after UpdateWorldTransform.
  const Affine2D& BoneWorld(int bone) const { return world_[static_cast<size_t>(bone)]; }
  const Affine2D* FindBoneWorld(const std::string& name) const;

  // Every visible picture, back to front, placed by `placement` (the object's transform in the
  // world, or a rectangle of a canvas) and tinted by `tint`.
  void CollectDrawItems(const Affine2D& placement, Color tint, std::vector<SkeletonDrawItem>& out) const;
  // The box around every visible picture in skeleton space; false if nothing is visible.
  bool LocalBounds(Vec2& min, Vec2& max) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<BonePose> bones_;
  std::vector<SlotPose> slots_;
  std::vector<Affine2D> world_;
};

}  // namespace engine
