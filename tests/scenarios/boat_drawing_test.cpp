// Animals on the boat are drawn in front of all of it: in Savana, an animal standing at the stern,
// under the flag, is covered neither by the flag nor by the hull, in play and once the finale has
// frozen boat and animal. Drawn by the software renderer; the frames go to $ZORAVEL_TEST_PNG_DIR
// when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/key_value_store.h"
#include "game/animals/animal_state.h"
#include "game/animals/boat_state.h"
#include "game/drag/stackable_updater.h"
#include "support/render_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {

class BoatDrawingTest : public testing_support::RenderTest {
 protected:
  BoatDrawingTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
  void SetUp() override {
    RenderTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
  }
  // This moment's picture, drawn again without advancing the world.
  static Bitmap Draw() {
    RenderPasses::DrawFrame();
    return Frame();
  }
  static bool Differ(const Bitmap& a, const Bitmap& b, int x, int y) {
    const uint8_t* p = a.pixel(x, y);
    const uint8_t* q = b.pixel(x, y);
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(p[c]) - int(q[c])) > 24) return true;
    return false;
  }
  // Pixels that `with` and `without` tell apart, with all their neighbours: what one picture covers
  // inside its outline (its antialiased rim left out).
  static std::vector<bool> Covered(const Bitmap& with, const Bitmap& without) {
    std::vector<bool> d(size_t(with.width) * with.height), inner(d.size());
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) d[size_t(y) * with.width + x] = Differ(with, without, x, y);
    for (int y = 1; y + 1 < with.height; ++y)
      for (int x = 1; x + 1 < with.width; ++x) {
        bool all = true;
        for (int dy = -1; dy <= 1 && all; ++dy)
          for (int dx = -1; dx <= 1 && all; ++dx) all = d[size_t(y + dy) * with.width + x + dx];
        inner[size_t(y) * with.width + x] = all;
      }
    return inner;
  }
};

TEST_F(BoatDrawingTest, AnAnimalAtTheSternIsDrawnInFrontOfTheFlagAndTheHull) {
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(30);
  Object* boat = world().Find("Boat");
  Object* lion = world().Find("Animals/Lion");
  ASSERT_TRUE(boat && lion);
  // Carried to the stern, beside the flag's pole, and set down there.
  const Vec3 b = boat->transform().position();
  lion->SendMessage("OnStartDrag");
  lion->transform().SetPosition({b.x - 2.6f, b.y + 1.6f, 0});
  lion->transform().SetRotation(Quat::identity());
  Frames(2);
  lion->SendMessage("OnStopDrag");
  Frames(120);
  ASSERT_TRUE(lion->GetComponent<StackableUpdater>()->ImStacked) << "the lion stands on the boat";
  ASSERT_LT(lion->transform().position().x, boat->transform().position().x - 1.5f) << "at the stern";

  auto* hull = boat->GetComponent<SpriteRenderer>();
  auto* figure = lion->GetComponent<SkeletonAnimation>();
  for (const char* moment : {"in_play", "frozen_by_the_finale"}) {
    SCOPED_TRACE(moment);
    if (std::string(moment) == "frozen_by_the_finale") {
      boat->GetComponent<BoatState>()->DisableDrag();
      lion->GetComponent<AnimalState>()->DisableDrag();
      Frames(1);
    }
    const Bitmap all = Draw();
    hull->SetEnabled(false);
    const Bitmap noBoat = Draw();
    figure->SetEnabled(false);
    const Bitmap neither = Draw();
    hull->SetEnabled(true);
    const Bitmap noLion = Draw();
    figure->SetEnabled(true);
    Keep(all, std::string("boat_lion_at_the_stern_") + moment);

    const std::vector<bool> lionPixels = Covered(noBoat, neither);
    const std::vector<bool> boatPixels = Covered(noLion, neither);
    int lionCount = 0, overlap = 0, hidden = 0;
    for (int y = 0; y < all.height; ++y)
      for (int x = 0; x < all.width; ++x) {
        const size_t i = size_t(y) * all.width + x;
        if (!lionPixels[i]) continue;
        ++lionCount;
        overlap += boatPixels[i];
        hidden += Differ(all, noBoat, x, y);
      }
    ASSERT_GT(lionCount, 500) << "the lion is in the picture";
    ASSERT_GT(overlap, 100) << "and the boat's picture, its flag and its hull, reaches behind it";
    EXPECT_EQ(hidden, 0) << "pixels of the lion covered by the boat, of " << overlap << " where they meet";
  }
}

}  // namespace
