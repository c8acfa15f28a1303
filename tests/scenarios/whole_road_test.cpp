// The whole road of one play in Savana: an ordinary picture, the herd stacked on the boat, the
// finale with its picture, the gallery showing both, and Play reopening the ordinary picture's
// scene with every animal where it was. Animals are carried as the drag driver carries them (the
// drag messages around a move); the buttons are pressed by touches.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/animals/animal_state.h"
#include "game/drag/stackable_updater.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_in_gallery_manager.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_registry.h"
#include "support/buttons.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

class WholeRoadTest : public testing_support::RenderTest {
 protected:
  WholeRoadTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
  static void Press(const std::string& path) { testing_support::PressButton(path); }
  static int Stacked() {
    int n = 0;
    for (auto* s : world().FindObjectsOfType<StackableUpdater>()) n += s->ImStacked;
    return n;
  }
  static void Carry(const char* name, Vec3 to) {
    engine::Object* a = world().Find(std::string("Animals/") + name);
    ASSERT_NE(a, nullptr) << name;
    a->SendMessage("OnStartDrag");
    a->transform().SetPosition(to);
    a->transform().SetRotation(engine::Quat::identity());
    Frames(2);
    a->SendMessage("OnStopDrag");
  }
};

TEST_F(WholeRoadTest, StackTheHerdTakePicturesAndReopenOne) {
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(30);
  engine::Object* boat = world().Find("Boat");
  struct Place {
    const char* name;
    float dx, dy;
  };
  const Place herd[] = {{"Hippo", -2.2f, 0},      {"Elephant", 2.0f, 0},      {"Rhino", -2.0f, 1.6f},
                        {"Lion", 2.0f, 1.6f},     {"Zebra", -1.5f, 3.2f},     {"Crocodile", 1.8f, 3.0f},
                        {"Giraffe", 0, 4.6f},     {"Flamingo", 2.0f, 4.6f}};
  int placed = 0;
  for (const Place& p : herd) {
    Vec3 b = boat->transform().position();
    Carry(p.name, {b.x + p.dx, b.y + 1.4f + p.dy, 0});
    Frames(90);
    if (++placed == 4) {
      // Halfway: an ordinary picture with the camera button, saved with OK.
      Press("Game Main Canvas/CameraButton");
      Frames(70);
      Keep(Frame(), "road_ordinary_picture");
      Press("PictureMakerManager/Picture Canvas/OK");
      Frames(10);
    }
  }
  PictureRegistry::Flush();
  ASSERT_FALSE(engine::KeyValueStore::Instance().GetString("picture0Key").empty()) << "the ordinary picture";

  // Every animal stands stacked; after the wait the finale begins, exactly once.
  for (int i = 0; i < 120 && engine::KeyValueStore::Instance().GetString("SetLevelWonGlobalKey").empty(); ++i) Frames(1);
  EXPECT_EQ(Stacked(), 8);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetString("SetLevelWonGlobalKey"), "savana");
  Frames(60 * 6);  // confetti at 2 s, the picture at 5 s
  Keep(Frame(), "road_finale_picture");
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), 1) << "one all-stacked message";
  engine::Object* gallery = world().Find("PictureMakerManager/Picture Canvas/Gallery");
  ASSERT_NE(gallery, nullptr) << "the finale picture offers Gallery";
  Press("PictureMakerManager/Picture Canvas/Gallery");
  testing_support::FramesUntilScene("Gallery");
  PictureRegistry::Flush();
  Frames(30);
  Keep(Frame(), "road_gallery");
  EXPECT_TRUE(GameStorage::Instance().isFinaleFor("picture1Key"));
  EXPECT_FALSE(GameStorage::Instance().isFinaleFor("picture0Key"));

  // The finale picture cannot be played; the ordinary one reopens its scene.
  auto frame = [](int i) {
    return world().Find("Game Main Canvas/Pictures/Frame" + std::to_string(i))->GetComponent<PictureInGalleryManager>();
  };
  auto* maker = world().FindObjectOfType<PictureMakerManager>();
  frame(1)->ShowBigPicture();
  Frames(2);
  EXPECT_FALSE(maker->playButton->interactable);
  maker->CancelDidPress();
  Frames(2);
  frame(0)->ShowBigPicture();
  Frames(70);
  Keep(Frame(), "road_large_view");
  ASSERT_TRUE(maker->playButton->interactable);
  auto saved = GameStateManager::Instance().currentGameState;
  ASSERT_TRUE(saved);
  maker->PlayDidPress();
  testing_support::FramesUntilScene("Savana");
  Frames(3);
  Keep(Frame(), "road_restored");
  int checked = 0;
  for (const auto& [name, s] : saved->positions.entries()) {
    engine::Object* o = world().Find(std::string("Animals/") + name);
    if (!o) continue;
    EXPECT_NEAR(o->transform().position().x, s.position.x, 0.05f) << name;
    EXPECT_NEAR(o->transform().position().y, s.position.y, 0.1f) << name;
    // Reopened, an animal waits at its place as a level's animals wait at theirs: no finger
    // carries it, so it neither flies nor turns as carried.
    auto* state = o->GetComponent<AnimalState>();
    ASSERT_NE(state, nullptr) << name;
    EXPECT_FALSE(state->isDragging) << name;
    EXPECT_EQ(state->currentAnimation, "swing") << name;
    EXPECT_EQ(o->GetComponent<engine::SkeletonAnimation>()->CurrentAnimation(0), "swing") << name;
    EXPECT_TRUE(o->GetComponent<engine::Rigidbody2D>()->isKinematic()) << name;
    ++checked;
  }
  EXPECT_EQ(checked, 8);
}

}  // namespace
