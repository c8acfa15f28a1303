/*
 * Keeps ground under the camera with two blocks that leap over each other. Each block reads the
 * bounds of its bottom collider every fixed step; the director compares the camera with the block
 * centres and, when the camera passes the centre of the block on its side, moves the other block
 * across by the sum of both widths. The boat and the animals standing on the moved block go with
 * it, and its parallax layers return to their start. Setup must have worked out the offset before
 * a leap can be right.
 */
#include "game/world/scenery_director.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "game/util/scene_object_extensions.h"
#include "game/world/parallax.h"

namespace zoravel {

ZV_COMPONENT(SceneBlockManager) { t.field("bottom", &SceneBlockManager::bottom); }
ZV_COMPONENT(SceneryDirector) {
  t.field("mainCamera", &SceneryDirector::mainCamera);
  t.field("gameScene", &SceneryDirector::gameScene);
  t.field("jointScene", &SceneryDirector::jointScene);
  t.field("animals", &SceneryDirector::animals);
  t.field("boat", &SceneryDirector::boat);
  t.method("Setup", &SceneryDirector::Setup);
}

// ---- a block ----

void SceneBlockManager::ReadBounds() {
  // Without a bottom or a box collider on it, the last bounds stay in place.
  engine::Object* b = bottom.get();
  auto* box = b ? b->GetComponent<engine::BoxCollider2D>() : nullptr;
  if (box) bounds = box->bounds();
}

// The width is read in Awake so that it is ready when the director's Setup adds the two widths.
void SceneBlockManager::Awake() {
  engine::Object* b = bottom.get();
  if (auto* box = b ? b->GetComponent<engine::BoxCollider2D>() : nullptr) width = box->size.x;
}

void SceneBlockManager::Start() { ReadBounds(); }
void SceneBlockManager::FixedUpdate() { ReadBounds(); }

// ---- the director ----

void SceneryDirector::Start() { Invoke("Setup", 0.1f); }

void SceneryDirector::Setup() {
  SceneBlockManager* g = gameScene.get();
  SceneBlockManager* j = jointScene.get();
  if (!g || !j) return;
  // Touching blocks have their centres half this sum apart, so a leap by the full sum lands
  // exactly on the other side. With widths 30 and 10, a block 20 to the right moves by -40 and
  // ends 20 to the left.
  offset = g->width + j->width;
  // The leaps keep the blocks side by side only if they start so. A picture saved by an older
  // version of the level restores blocks of another width: the joint block goes back against
  // the game block, on the side where it was, or the ground would end on screen after a leap.
  const float apart = X(*j) - X(*g), touching = offset / 2;
  if (std::fabs(std::fabs(apart) - touching) > 0.01f && touching > 0) {
    // With touching at 20 and the joint block at -25 from the game block, d is 5 and the block
    // ends at -20, still on the left.
    const float d = (apart < 0 ? -touching : touching) - apart;
    engine::Log::Warn("SceneryDirector \"", object().name, "\": the blocks stand ", std::fabs(apart), " apart instead of ",
                      touching, "; \"", j->object().name, "\" is put back against \"", g->object().name, "\"");
    MoveScene(j->object(), d);
    // The stored bounds are read again only at the block's next fixed step, so they are shifted by
    // hand for the copies below.
    j->bounds.center.x += d;
  }
  gameSceneBounds = g->bounds;
  jointSceneBounds = j->bounds;
}

float SceneryDirector::CameraX() const { return mainCamera ? mainCamera->transform().position().x : 0.0f; }

// These two use the block handles unchecked; FixedUpdate makes sure both blocks exist before it
// calls them.
bool SceneryDirector::GamesceneIsOnTheRight() const { return X(*gameScene) > X(*jointScene); }
bool SceneryDirector::JointSceneIsOnTheRight() const { return X(*jointScene) > X(*gameScene); }
bool SceneryDirector::CameraIsOnTheLeftOfJointScene() const { return CameraX() < jointSceneBounds.center.x; }
bool SceneryDirector::CameraIsOnTheLeftOfGameScene() const { return CameraX() < gameSceneBounds.center.x; }
bool SceneryDirector::CameraIsOnTheRightOfJointScene() const { return CameraX() > jointSceneBounds.center.x; }
bool SceneryDirector::CameraIsOnTheRightOfGameScene() const { return CameraX() > gameSceneBounds.center.x; }

void SceneryDirector::FixedUpdate() {
  SceneBlockManager* g = gameScene.get();
  SceneBlockManager* j = jointScene.get();
  if (!g || !j || !mainCamera) return;
  jointSceneBounds = j->bounds;
  gameSceneBounds = g->bounds;
  // At most one block leaps per step. With the joint block at 0, the game block at 20 and the
  // camera at -1, the first case moves the game block to -20, where none of the cases applies any
  // more.
  SceneBlockManager* moved = nullptr;
  engine::Bounds carried;
  float by = 0;
  if (GamesceneIsOnTheRight() && CameraIsOnTheLeftOfJointScene()) {
    moved = g, carried = gameSceneBounds, by = -offset;
  } else if (JointSceneIsOnTheRight() && CameraIsOnTheLeftOfGameScene()) {
    moved = j, carried = jointSceneBounds, by = -offset;
  } else if (!GamesceneIsOnTheRight() && CameraIsOnTheRightOfJointScene()) {
    moved = g, carried = gameSceneBounds, by = offset;
  } else if (!JointSceneIsOnTheRight() && CameraIsOnTheRightOfGameScene()) {
    moved = j, carried = jointSceneBounds, by = offset;
  }
  if (!moved) return;
  MoveScene(moved->object(), by);
  // The bounds were copied before the leap, so the boat and animals are looked for where the block
  // stood, not where it is now.
  MoveInBounds(carried, by);
  ResetLayers(moved->object());
}

// Shifts x in world space and keeps y, but sets z to 0 for whatever is moved, boat and animals
// included.
void SceneryDirector::MoveScene(engine::Object& scene, float d) {
  engine::Vec3 p = scene.transform().position();
  scene.transform().SetPosition({p.x + d, p.y, 0});
}

void SceneryDirector::MoveInBounds(const engine::Bounds& bounds, float d) {
  if (engine::Object* b = boat.get(); b && Extensions::ContainsX(bounds, *b)) MoveScene(*b, d);
  if (engine::Object* herd = animals.get()) {
    const auto children = herd->transform().children();  // a copy: moving never reparents, but be safe
    for (engine::Object* child : children)
      if (Extensions::ContainsX(bounds, *child)) MoveScene(*child, d);
  }
}

void SceneryDirector::ResetLayers(engine::Object& block) {
  // Clears the shift that ParallaxLayer::Move has added up, so the block arrives with its layers
  // at its own origin.
  for (ParallaxLayer* layer : block.GetComponentsInChildren<ParallaxLayer>(true))
    layer->transform().SetLocalPosition({0, 0, 0});
}

}  // namespace zoravel
