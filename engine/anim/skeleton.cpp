/*
 * Poses a figure and turns the pose into placed pictures. Local bone poses and slot states start
 * from the shared data, UpdateWorldTransform chains the bones into world_, and ForEachPicture
 * joins slots, bones and attachments into rectangles for both drawing and bounds. Readers call
 * Settle first so that a deferred pose is in place. A change to a local pose reaches world_ only
 * through UpdateWorldTransform.
 */
#include "engine/anim/skeleton.h"

#include <algorithm>

namespace engine {

// `data` must not be null, as it is read at once. The three vectors get their sizes here and are
// indexed in parallel with the data's bones and slots.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones_.resize(data_->bones.size());
  slots_.resize(data_->slots.size());
  world_.resize(data_->bones.size());
  SetToSetupPose();
  UpdateWorldTransform();
}

Skeleton::Skeleton(const Skeleton& other) : data_(other.data_) {
  other.Settle();
  bones_ = other.bones_;
  slots_ = other.slots_;
  world_ = other.world_;
}

Skeleton& Skeleton::operator=(const Skeleton& other) {
  if (this == &other) return *this;
  // The other figure's pending pose is worked out before its vectors are read. This figure's own
  // is dropped unrun, since everything it would write is overwritten below.
  other.Settle();
  Drop();
  data_ = other.data_;
  bones_ = other.bones_;
  slots_ = other.slots_;
  world_ = other.world_;
  return *this;
}

void Skeleton::SetToSetupPose() {
  // Works out a pending pose first, so that it cannot run later and overwrite the setup pose.
  // world_ stays as it was until UpdateWorldTransform.
  Touched();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& b = data_->bones[i];
    bones_[i] = {b.x, b.y, b.rotation, b.scaleX, b.scaleY};
  }
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i] = {data_->slots[i].color, data_->slots[i].attachment};
}

void Skeleton::UpdateWorldTransform() {
  Touched();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BonePose& p = bones_[i];
    Affine2D local = Affine2D::FromTRS(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
    int parent = data_->bones[i].parent;
    // One pass is enough because the reader accepts a parent only if it is listed before its
    // child, so world_[parent] is already new here.
    world_[i] = parent >= 0 ? world_[static_cast<size_t>(parent)] * local : local;
  }
}

const Affine2D* Skeleton::FindBoneWorld(const std::string& name) const {
  Settle();
  int b = data_->FindBone(name);
  return b >= 0 ? &world_[static_cast<size_t>(b)] : nullptr;
}

template <class Fn>
void Skeleton::ForEachPicture(const Affine2D& placement, Fn&& fn) const {
  Settle();
  for (int s : data_->drawOrder) {
    const SlotPose& pose = slots_[static_cast<size_t>(s)];
    if (pose.attachment < 0) continue;
    const SlotData& slot = data_->slots[static_cast<size_t>(s)];
    const AttachmentData& a = slot.attachments[static_cast<size_t>(pose.attachment)];
    // Applied from right to left: picture to bone, bone to skeleton, skeleton to placement.
    const Affine2D transform =
        placement * world_[static_cast<size_t>(slot.bone)] * Affine2D::FromTRS(a.x, a.y, a.rotation, 1, 1);
    // A width of 4 with pivotX 0.25 gives x0 = -1, so the picture spans x from -1 to 3.
    float x0 = -a.width * a.pivotX, y0 = -a.height * a.pivotY;
    const Vec2 local[4] = {{x0, y0}, {x0 + a.width, y0}, {x0 + a.width, y0 + a.height}, {x0, y0 + a.height}};
    Vec2 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = transform.Apply(local[k]);
    fn(s, pose, a, transform, corners);
  }
}

void Skeleton::CollectDrawItems(const Affine2D& placement, Color tint, std::vector<SkeletonDrawItem>& out) const {
  ForEachPicture(placement, [&](int s, const SlotPose& pose, const AttachmentData& a, const Affine2D& transform,
                                const Vec2 (&corners)[4]) {
    SkeletonDrawItem item;
    item.image = &a.image;
    item.transform = transform;
    item.width = a.width;
    item.height = a.height;
    item.pivot = {a.pivotX, a.pivotY};
    item.color = {tint.r * pose.color.r, tint.g * pose.color.g, tint.b * pose.color.b, tint.a * pose.color.a};
    for (int k = 0; k < 4; ++k) item.corners[k] = corners[k];
    item.slot = s;
    // Appends without clearing `out`, so several figures can share one list.
    out.push_back(item);
  });
}

// The box straight from the corners, in the order CollectDrawItems lists them, without making the
// list (a figure's bounds are read every frame by what drags it).
bool Skeleton::PlacedBounds(const Affine2D& placement, Vec2& min, Vec2& max) const {
  bool any = false;
  ForEachPicture(placement, [&](int, const SlotPose&, const AttachmentData&, const Affine2D&, const Vec2 (&corners)[4]) {
    // The first corner seeds the box; starting from zero would stretch it to the origin. With
    // nothing visible, min and max stay untouched.
    if (!any) min = max = corners[0];
    any = true;
    for (Vec2 c : corners) {
      min = {std::min(min.x, c.x), std::min(min.y, c.y)};
      max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
  });
  return any;
}

bool Skeleton::LocalBounds(Vec2& min, Vec2& max) const { return PlacedBounds(Affine2D{}, min, max); }

}  // namespace engine
