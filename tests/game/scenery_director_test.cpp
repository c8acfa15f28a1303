// The two ground blocks leap-frogging under the camera, carrying what stands on them.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "game/world/parallax.h"
#include "game/world/scenery_director.h"
#include "support/world_fixture.h"

using namespace zoravel;

namespace {

// Builds two ground blocks, a boat and three animals, then moves the camera and checks where
// everything ends up. SetUp centres joint at x 0 and game at x 40, so 40-wide blocks give ground
// from -20 to 60, with the camera starting over the game block. The tests move the camera and then
// let frames run, because the director does its work as frames pass. One test follows a single
// leap with its load, one starts from blocks that overlap, and one walks far in both directions.
class SceneryDirectorTest : public testing_support::WorldTest {
 protected:
  engine::Camera* cam = nullptr;
  SceneryDirector* director = nullptr;
  engine::Object *game = nullptr, *joint = nullptr, *boat = nullptr, *herd = nullptr;

  engine::Object* Block(const std::string& name, float x) {
    engine::Object* b = world().CreateObject(name);
    b->transform().SetPosition({x, 0, 0});
    engine::Object* ground = world().CreateObject(name + "Ground", &b->transform());
    ground->AddComponent<engine::BoxCollider2D>()->size = {40, 2};
    auto* m = b->AddComponent<SceneBlockManager>();
    m->bottom = ground;
    m->Awake();  // the ground was added after the manager woke
    return b;
  }
  void SetUp() override {
    WorldTest::SetUp();
    engine::Object* c = world().CreateObject("Main Camera");
    cam = c->AddComponent<engine::Camera>();
    c->transform().SetPosition({40, 0, -10});
    joint = Block("Joint", 0);
    game = Block("Game", 40);
    boat = world().CreateObject("Boat");
    boat->transform().SetPosition({45, 1, 0});
    herd = world().CreateObject("Animals");
    // The names come out as A30, A20 and A50, which the tests look up with Find.
    for (float x : {30.0f, 20.0f, 50.0f}) {  // 20 is on the edge of the game block: not carried
      engine::Object* a = world().CreateObject("A" + std::to_string(int(x)), &herd->transform());
      a->transform().SetPosition({x, 2, 0});
    }
    director = world().CreateObject("Director")->AddComponent<SceneryDirector>();
    director->mainCamera = cam;
    director->gameScene = game->GetComponent<SceneBlockManager>();
    director->jointScene = joint->GetComponent<SceneBlockManager>();
    director->animals = herd;
    director->boat = boat;
  }
  void CameraX(float x) { cam->transform().SetPosition({x, 0, -10}); }
};

TEST_F(SceneryDirectorTest, NothingLeapsBeforeSetupAndTheFarBlockLeapsWithItsLoad) {
  engine::Object* layer = world().CreateObject("Hills", &game->transform());
  layer->AddComponent<ParallaxLayer>();
  layer->transform().SetLocalPosition({3, 1, 0});
  // At -1 the camera has just passed the centre of joint at 0, so the ground to its left is
  // running out and the game block on the right is the one to move.
  CameraX(-1);
  // Three frames are 0.05 s, still short of the 0.1 s at which Setup runs.
  Frames(3);
  EXPECT_FLOAT_EQ(game->transform().position().x, 40) << "offset is 0 until Setup";
  Frames(10);  // Setup at 0.1 s, then the leap
  // The offset is twice the block width, which takes a block over its neighbour to the other side:
  // 40 - 80 = -40. The load shifts by the same amount, so 45 becomes -35, 50 becomes -30 and 30
  // becomes -50.
  EXPECT_FLOAT_EQ(director->offset, 80);
  EXPECT_FLOAT_EQ(game->transform().position().x, -40);
  EXPECT_FLOAT_EQ(boat->transform().position().x, -35) << "the boat on the block goes with it";
  EXPECT_FLOAT_EQ(boat->transform().position().z, 0);
  EXPECT_FLOAT_EQ(herd->transform().Find("A50")->position().x, -30);
  EXPECT_FLOAT_EQ(herd->transform().Find("A30")->position().x, -50);
  EXPECT_FLOAT_EQ(herd->transform().Find("A20")->position().x, 20) << "an animal on the edge stays";
  EXPECT_EQ(layer->transform().localPosition(), (engine::Vec3{0, 0, 0})) << "its layers are reset";
  EXPECT_FLOAT_EQ(joint->transform().position().x, 0);
}

TEST_F(SceneryDirectorTest, BlocksRestoredTooCloseAreSetSideBySideBeforeAnyLeap) {
  // As a picture saved with narrower blocks brings them back: 20 apart, 40 wide.
  for (float jointX : {20.0f, 60.0f}) {
    SCOPED_TRACE(jointX);
    joint->transform().SetPosition({jointX, 0, 0});
    // Asks for Setup again without the usual delay, now that the blocks overlap.
    director->Invoke("Setup", 0.0f);
    engine::LogCapture log;
    CameraX(40);
    Frames(2);
    EXPECT_TRUE(log.Contains("put back against")) << "said once, plainly";
    // Joint at 20 lies left of game at 40 and goes to 40 - 40 = 0; joint at 60 lies to the right
    // and goes to 40 + 40 = 80.
    EXPECT_FLOAT_EQ(joint->transform().position().x, jointX < 40 ? 0 : 80) << "on the side where it was";
    for (float x = 40; x < 200; x += 1.5f) {
      CameraX(x);
      Frames(2);
      EXPECT_FLOAT_EQ(std::fabs(game->transform().position().x - joint->transform().position().x), 40) << x;
    }
    // The walk may have left the game block elsewhere, and the expected 0 and 80 hold only with it
    // at 40.
    game->transform().SetPosition({40, 0, 0});
  }
}

TEST_F(SceneryDirectorTest, WalkingFarRightAndBackAlwaysHasGroundOnBothSides) {
  // Ten frames take the run past Setup; until then the offset is 0 and no block can leap.
  Frames(10);
  for (float x = 40; x < 400; x += 1.5f) {
    CameraX(x);
    Frames(2);
    float gx = game->transform().position().x, jx = joint->transform().position().x;
    EXPECT_FLOAT_EQ(std::fabs(gx - jx), 40) << "the blocks stay side by side at camera x " << x;
    // Each block reaches 20 to either side of its centre, so the outer edges of the pair have to
    // enclose the camera's x.
    EXPECT_LE(std::min(gx, jx) - 20, x);
    EXPECT_GE(std::max(gx, jx) + 20, x);
  }
  // The way back runs far beyond the starting point, so the blocks have to leap left into negative
  // x as well.
  for (float x = 400; x > -300; x -= 1.5f) {
    CameraX(x);
    Frames(2);
    float gx = game->transform().position().x, jx = joint->transform().position().x;
    EXPECT_LE(std::min(gx, jx) - 20, x);
    EXPECT_GE(std::max(gx, jx) + 20, x);
  }
}

}  // namespace
