// The level camera and the boat as the level scene takes them from their templates.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/animals/boat_state.h"
#include "game/animals/follow_the_boat.h"
#include "game/app/global_vars.h"
#include "game/camera/camera_follow_2d.h"
#include "game/camera/camera_handler.h"
#include "game/camera/follow_cameras.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/drag/draggable.h"
#include "game/drag/follow_last_dragged_object.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {

// Each test instantiates one template into a world built on the game's assets and reads the
// components, layers and values straight off the new object, before a frame has run. The camera
// test then compares the layer masks of two components and runs two frames to let them report
// problems in the log. The boat test goes further and simulates crates landing on the deck,
// because the hull's shape shows only through physics.
class LevelTemplatesTest : public testing_support::WorldTest {
 protected:
  LevelTemplatesTest() : WorldTest(testing_support::GameAssets()) {}
};

TEST_F(LevelTemplatesTest, TheCameraCarriesTheDragDriverThePanAndTheFollowersWithOneMask) {
  // The capture starts before Instantiate, so warnings from building the template count in the
  // checks at the end too.
  LogCapture log;
  Object* cam = world().Instantiate("LevelCamera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->tag, "MainCamera");
  auto* camera = cam->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
  auto* driver = cam->GetComponent<DragRigidBody2D>();
  auto* handler = cam->GetComponent<CameraHandler>();
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(handler, nullptr);
  // A finger on anything the driver picks up, or on a creature that answers taps, never pans.
  const int dragged = driver->draggableLayers, panStoppers = handler->draggableLayers;
  // What remains is the set of layers that are dragged but do not stop the pan. With dragged 256
  // (layer 8) and panStoppers 768 (layers 8 and 9) the result is 0; with panStoppers 512 it would
  // be 256 and fail.
  EXPECT_EQ(dragged & ~panStoppers, 0) << "else one finger both drags and pans";
  for (const char* tappable : {"Tappable", "Mussel"})
    EXPECT_TRUE(handler->draggableLayers.Contains(engine::Project::Get().LayerFromName(tappable))) << tappable;
  // Layer 8 is the one the boat template carries in the next test, so the two must change
  // together.
  EXPECT_TRUE(driver->draggableLayers.Contains(8));
  EXPECT_FALSE(driver->draggableLayers.Contains(0));
  EXPECT_EQ(handler->cam.get(), camera);
  // The whole vector is compared, so order and length count: the lower bound comes first.
  EXPECT_EQ(handler->BoundsY, (std::vector<float>{-5, 8}));
  EXPECT_NE(cam->GetComponent<DinosaursCameraFollow2D>(), nullptr);
  EXPECT_NE(cam->GetComponent<ResetCameraToCenter>(), nullptr);
  EXPECT_NE(cam->GetComponent<FollowLastDraggedObject>(), nullptr);
  EXPECT_NE(cam->GetComponent<CameraFollow2D>(), nullptr);
  EXPECT_NE(cam->GetComponent<FollowTheBoat>(), nullptr);
  EXPECT_NE(world().Find("ReceiverObject"), nullptr) << "so that pick-ups reach FollowTheBoat";
  Frames(2);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.Text();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(LevelTemplatesTest, TheBoatIsADraggableDynamicHullWithAFlatDeckToStandOn) {
  Object* boat = world().Instantiate("Boat", {0, 0, 0}, Quat::identity());
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->layer, 8);
  EXPECT_NE(boat->GetComponent<Draggable>(), nullptr);
  EXPECT_NE(boat->GetComponent<BoatState>(), nullptr);
  EXPECT_NE(boat->GetComponent<PolygonCollider2D>(), nullptr) << "the hull is on the boat itself";
  auto* body = boat->GetComponent<Rigidbody2D>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->bodyType, RigidbodyType2D::Dynamic);
  EXPECT_GT(body->mass, 1);
  auto* sprite = boat->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite, "art/savana/boat.svg");
  EXPECT_EQ(sprite->sortingLayerName, "Boat");
  EXPECT_LT(Drawable::SortingLayerIndex("Boat"), Drawable::SortingLayerIndex("Animals_before"))
      << "drawn behind every animal, waiting or in play";
  EXPECT_NE(boat->transform().Find("BoatCameraTarget"), nullptr);

  // Held still, the deck carries crates anywhere along it, level, 0.05 below the picture's centre.
  body->SetBodyType(RigidbodyType2D::Kinematic);
  std::vector<Object*> crates;
  for (float x : {-2.3f, 0.0f, 2.3f}) {
    Object* c = world().CreateObject("Crate");
    // A crate 0.4 high at y 1 has its underside at 0.8, clear of the deck at -0.05, so it falls
    // and lands instead of starting inside the hull.
    c->transform().SetPosition({x, 1, 0});
    c->AddComponent<Rigidbody2D>();
    c->AddComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
    crates.push_back(c);
  }
  Frames(180);
  for (Object* c : crates) {
    // A resting crate's centre is half its height above the deck: -0.05 + 0.4 / 2 = 0.15, so 0.12
    // to 0.18 passes.
    EXPECT_NEAR(c->transform().position().y, -0.05f + 0.2f, 0.03f) << "x " << c->transform().position().x;
    // Angles above 180 are brought below zero first: a slight tilt read as 359.5 becomes -0.5 and
    // passes, where the raw number would fail.
    EXPECT_LT(std::fabs(c->transform().eulerAngles().z > 180 ? c->transform().eulerAngles().z - 360
                                                              : c->transform().eulerAngles().z),
              1.0f);
  }
}

}  // namespace
