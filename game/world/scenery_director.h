// The endless landscape: two ground blocks side by side; whenever the camera passes the middle of
// one, the block on the far side leaps over to the near side, taking the boat and the animals that
// stand on it.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace zoravel {

class SceneBlockManager : public engine::Component {
 public:
  // The block's ground, with a box collider spanning the block.
  engine::Handle<engine::Object> bottom;
  float width = 0;
  engine::Bounds bounds;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void ReadBounds();
};

class SceneryDirector : public engine::Component {
 public:
  engine::Handle<engine::Camera> mainCamera;
  engine::Handle<SceneBlockManager> gameScene, jointScene;
  engine::Handle<engine::Object> animals;
  engine::Handle<engine::Object> boat;
  engine::Bounds gameSceneBounds, jointSceneBounds;
  float offset = 0;

  void Start() override;
  void Setup();
  void FixedUpdate() override;

  static void MoveScene(engine::Object& scene, float offset);
  void MoveInBounds(const engine::Bounds& bounds, float offset);
  static void ResetLayers(engine::Object& block);

  bool GamesceneIsOnTheRight() const;
  bool JointSceneIsOnTheRight() const;
  bool CameraIsOnTheLeftOfJointScene() const;
  bool CameraIsOnTheLeftOfGameScene() const;
  bool CameraIsOnTheRightOfJointScene() const;
  bool CameraIsOnTheRightOfGameScene() const;

 private:
  float CameraX() const;
  static float X(const SceneBlockManager& b) { return b.transform().position().x; }
};

}  // namespace zoravel
