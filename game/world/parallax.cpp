/*
 * Moves background pieces sideways so that a few of them cover an endless view. The endless layer
 * keeps a current block and at most one placed neighbour: each Update first lets the neighbour
 * become current if the camera has entered it, then places a block on the side of the centre where
 * the camera now is. The sky keeps its x on the camera's, and its clouds wrap around in the sky's
 * own coordinates. The simple layer only shifts when Move is called.
 */
#include "game/world/parallax.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/util/camera_extensions.h"
#include "game/util/int_util.h"
#include "game/util/scene_object_extensions.h"

namespace zoravel {

ZV_COMPONENT(ParallaxEndlessLayer) {
  t.field("blockWidth", &ParallaxEndlessLayer::blockWidth);
  t.field("mainCamera", &ParallaxEndlessLayer::mainCamera);
}
ZV_COMPONENT(ParallaxLayer) { t.field("parallaxFactor", &ParallaxLayer::parallaxFactor); }
ZV_COMPONENT(FixedBackgroundSkyElements) {
  t.field("mainCamera", &FixedBackgroundSkyElements::mainCamera);
  t.field("cloudOffset", &FixedBackgroundSkyElements::cloudOffset);
  t.field("clouds", &FixedBackgroundSkyElements::clouds);
  t.field("velocities", &FixedBackgroundSkyElements::velocities);
}

// ---- ParallaxEndlessLayer ----

int ParallaxEndlessLayer::Mod(int i) const { return IntUtil::Mod(i, static_cast<int>(blocks.size())); }

// Takes an index one step outside the list, as the callers pass the current index plus or minus
// one. With three blocks and block 0 current, -1 must wrap to block 2; Mod may not return a
// negative value, as it is cast to size_t.
engine::Object* ParallaxEndlessLayer::Block(int index) const {
  if (blocks.empty()) return nullptr;
  return blocks[static_cast<size_t>(Mod(index))].get();
}

// The edges count as inside, so a camera exactly on a shared edge is in both blocks. All three
// axes are tested, so the bounds must also reach the camera's y and z. Without a camera no block
// contains it.
bool ParallaxEndlessLayer::CubeContainsCamera(engine::Object& block) const {
  engine::Camera* cam = mainCamera.get();
  if (!cam) return false;
  engine::Bounds b = SceneObjectUtil::Bounds(block, blockWidth);
  engine::Vec3 p = cam->transform().position();
  engine::Vec3 lo = b.min(), hi = b.max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void ParallaxEndlessLayer::Start() {
  if (!mainCamera) mainCamera = engine::Camera::main();
  blocks.clear();
  for (engine::Object* child : transform().children()) blocks.push_back(child);
  if (!blocks.empty()) PositionUtil::SetY(transform(), 0);
  if (!blocks.empty() && blocks.size() < 3)
    engine::Log::Warn("ParallaxEndlessLayer \"", object().name, "\" has ", blocks.size(),
                      " blocks; it needs three to repeat without gaps");
  EnableCurrentBlock();
}

// Leaves active only the blocks that contain the camera. If two do, the later one becomes current;
// if none does, currentBlockIndex keeps its value.
void ParallaxEndlessLayer::EnableCurrentBlock() {
  for (size_t i = 0; i < blocks.size(); ++i) {
    engine::Object* b = blocks[i].get();
    if (!b) continue;
    bool current = CubeContainsCamera(*b);
    if (current) currentBlockIndex = static_cast<int>(i);
    b->SetActive(current);
  }
}

// Makes the neighbour the camera has entered the current block, and the old current block its
// neighbour on the other side. The handle on the far side is emptied, which tells Update that this
// side may be filled. The old block must be stored before the index changes.
void ParallaxEndlessLayer::UpdateActiveBlocks() {
  if (engine::Object* p = prevBlock.get(); p && CubeContainsCamera(*p)) {
    nextBlock = Block(currentBlockIndex);
    prevBlock.reset();
    currentBlockIndex = Mod(currentBlockIndex - 1);
  } else if (engine::Object* n = nextBlock.get(); n && CubeContainsCamera(*n)) {
    prevBlock = Block(currentBlockIndex);
    nextBlock.reset();
    currentBlockIndex = Mod(currentBlockIndex + 1);
  }
}

bool ParallaxEndlessLayer::CameraIsInCurrentLeft() const {
  engine::Object* cur = Block(currentBlockIndex);
  return cur && mainCamera && mainCamera->transform().position().x < cur->transform().position().x;
}

bool ParallaxEndlessLayer::CameraIsInCurrentRigth() const {
  engine::Object* cur = Block(currentBlockIndex);
  return cur && mainCamera && mainCamera->transform().position().x > cur->transform().position().x;
}

void ParallaxEndlessLayer::SetPrevious() {
  engine::Object* cur = Block(currentBlockIndex);
  engine::Object* prev = Block(currentBlockIndex - 1);
  if (!cur || !prev) return;
  prevBlock = prev;
  // The block is placed from the current one, wherever it stood before: with the current block at
  // 60 and a width of 30 it goes to 30. It is moved before being activated, so it does not appear
  // at its old place.
  PositionUtil::SetX(prev->transform(), cur->transform().position().x - blockWidth);
  prev->SetActive(true);
}

void ParallaxEndlessLayer::SetNext() {
  engine::Object* cur = Block(currentBlockIndex);
  engine::Object* next = Block(currentBlockIndex + 1);
  if (!cur || !next) return;
  nextBlock = next;
  PositionUtil::SetX(next->transform(), cur->transform().position().x + blockWidth);
  next->SetActive(true);
}

void ParallaxEndlessLayer::DisablePrevious() {
  if (engine::Object* p = prevBlock.get()) p->SetActive(false);
  prevBlock.reset();
}

void ParallaxEndlessLayer::DisableNext() {
  if (engine::Object* n = nextBlock.get()) n->SetActive(false);
  nextBlock.reset();
}

// UpdateActiveBlocks must come first, because the side tests compare the camera with the centre of
// the current block. The neighbour changes only when the camera passes that centre and the side is
// empty; exactly on the centre nothing changes.
void ParallaxEndlessLayer::Update() {
  if (blocks.empty() || !mainCamera) return;
  UpdateActiveBlocks();
  if (CameraIsInCurrentLeft() && PrevIsDisabled()) {
    SetPrevious();
    DisableNext();
  } else if (CameraIsInCurrentRigth() && NextIsDisabled()) {
    SetNext();
    DisablePrevious();
  }
}

// ---- ParallaxLayer ----

void ParallaxLayer::Move(float delta) {
  engine::Vec3 p = transform().localPosition();
  // A positive delta moves the layer left: with a factor of 0.5 and a delta of 2, x drops by 1. A
  // factor of 0 keeps it still.
  p.x -= parallaxFactor * delta;
  transform().SetLocalPosition(p);
}

// ---- FixedBackgroundSkyElements ----

void FixedBackgroundSkyElements::LateUpdate() {
  engine::Camera* cam = mainCamera.get();
  if (!cam) return;
  const float halfW = CameraExtensions::OrthographicBounds(*cam).extents.x;
  // A cloud without a velocity, or a velocity without a cloud, is ignored.
  const size_t n = std::min(clouds.size(), velocities.size());
  for (size_t i = 0; i < n; ++i) {
    engine::Object* cloud = clouds[i].get();
    if (!cloud) continue;
    engine::Vec3 p = cloud->transform().localPosition();
    p.x -= velocities[i];
    // cloudOffset is the margin beyond the screen edge that lets a cloud leave fully before it
    // jumps. With a half width of 10 and an offset of 5, a cloud passing -15 is put at 15.
    if (p.x < -halfW - static_cast<float>(cloudOffset)) p.x = halfW + static_cast<float>(cloudOffset);
    cloud->transform().SetLocalPosition(p);
  }
  ChangeCamera();
}

void FixedBackgroundSkyElements::ChangeCamera() {
  if (engine::Camera* cam = mainCamera.get()) PositionUtil::SetX(transform(), cam->transform().position().x);
}

}  // namespace zoravel
