// Skeleton files (assets/skeletons/*.json): the text is read as a skeleton and, when it is one,
// posed: the setup pose, then every animation (at most 16) applied at a few times through one
// animation state, each mixing from the one before, with the draw list and bounds of each pose. Any bytes must be refused with a
// reason or posed without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzzing::Process::Get(), true);
  (void)ready;
  std::string error;
  auto skeletonData = engine::SkeletonData::Parse(std::string(fuzzing::Text(data, size)), "skeletons/fuzz.json", error);
  if (!skeletonData) return 0;
  engine::Skeleton skeleton(skeletonData);
  std::vector<engine::SkeletonDrawItem> items;
  engine::Vec2 min, max;
  auto pose = [&] {
    skeleton.UpdateWorldTransform();
    items.clear();
    skeleton.CollectDrawItems(engine::Affine2D{}, engine::Color{}, items);
    (void)skeleton.LocalBounds(min, max);
  };
  skeleton.SetToSetupPose();
  pose();
  // One state for all of them: each animation mixes from the one before.
  engine::AnimationState state(skeletonData);
  std::vector<engine::AnimationNotice> notices;
  size_t n = 0;
  for (const auto& animation : skeletonData->animations) {
    if (++n > 16) break;
    state.SetAnimation(0, animation.name, true);
    for (float dt : {0.0f, 0.1f, 0.37f, 1.0f, 2.5f}) {
      notices.clear();
      state.Update(dt, notices);
      state.Apply(skeleton);
      pose();
    }
  }
  return 0;
}
