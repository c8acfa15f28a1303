// Decorative layers that repeat without end, and the drifting clouds of the sky.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zoravel {

// A layer whose children are equal blocks side by side; as the camera moves, the block beyond the
// current one on the camera's side is placed next to it. Needs at least three blocks.
class ParallaxEndlessLayer : public engine::Component {
 public:
  float blockWidth = 30;
  engine::Handle<engine::Camera> mainCamera;
  std::vector<engine::Handle<engine::Object>> blocks;
  int currentBlockIndex = 0;
  engine::Handle<engine::Object> prevBlock, nextBlock;

  void Start() override;
  void Update() override;

  void EnableCurrentBlock();
  void UpdateActiveBlocks();
  bool CameraIsInCurrentLeft() const;
  bool CameraIsInCurrentRigth() const;
  bool PrevIsDisabled() const { return !prevBlock; }
  bool NextIsDisabled() const { return !nextBlock; }
  void SetPrevious();
  void SetNext();
  void DisablePrevious();
  void DisableNext();

 private:
  bool CubeContainsCamera(engine::Object& block) const;
  engine::Object* Block(int index) const;
  int Mod(int i) const;
};

class ParallaxLayer : public engine::Component {
 public:
  float parallaxFactor = 0;
  void Move(float delta);
};

// The sky: follows the camera in x; its clouds drift left and come back in on the right.
class FixedBackgroundSkyElements : public engine::Component {
 public:
  engine::Handle<engine::Camera> mainCamera;
  int cloudOffset = 5;
  std::vector<engine::Handle<engine::Object>> clouds;
  // Leftward drift of each cloud, world units per frame.
  std::vector<float> velocities;

  void LateUpdate() override;
  void ChangeCamera();
};

}  // namespace zoravel
