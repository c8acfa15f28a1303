// The shore's creatures in the four levels, tapped with real fingers: each kind answers with its
// animation and its sound, the view never pans under a tapping finger, nothing is picked up, and
// a finger that carries an animal over a creature taps nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/animals/chameleon.h"
#include "game/animals/flower_animation.h"
#include "game/animals/mussels.h"
#include "game/animals/tap_handler.h"
#include "game/app/global_vars.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Vec2;
using engine::Vec3;

namespace {

class ShoreCreaturesTest : public testing_support::RenderTest {
 protected:
  ShoreCreaturesTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}

  static engine::Object* Load(const char* level, const char* creature) {
    EXPECT_TRUE(world().LoadSceneNow(level));
    Frames(40);
    engine::Object* o = world().Find(std::string("GameScene/") + creature);
    EXPECT_NE(o, nullptr) << level << " " << creature;
    engine::AudioBank::ClearFired();
    engine::Audio::ClearPlayed();
    return o;
  }
  // The middle of the creature's collider, on the screen.
  static Vec2 On(engine::Object* o) {
    auto* c = o->GetComponentInChildren<engine::Collider2D>(true);
    const Vec3 at = c ? Vec3{c->bounds().center.x, c->bounds().center.y, 0} : o->transform().position();
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint(at);
    return {s.x, s.y};
  }
  static std::string Playing(engine::Object* o) {
    return o->GetComponentInChildren<engine::SkeletonAnimation>(true)->CurrentAnimation(0);
  }
  static int Fired(const std::string& name) {
    int n = 0;
    for (const std::string& f : engine::AudioBank::fired()) n += f == name;
    return n;
  }
  static std::vector<std::string> Clips() {
    std::vector<std::string> out;
    for (const auto& p : engine::Audio::played()) out.push_back(p.clip);
    return out;
  }
  static bool Played(const std::string& clip) {
    for (const std::string& c : Clips())
      if (c == clip) return true;
    return false;
  }
  static Vec3 CameraAt() { return engine::Camera::main()->transform().position(); }
};

TEST_F(ShoreCreaturesTest, AFlowerClosesUnderATapAndSaysSo) {
  for (const char* level : {"Savana", "Australia"}) {
    SCOPED_TRACE(level);
    engine::Object* flower = Load(level, "Flower 1");
    ASSERT_NE(flower, nullptr);
    auto* anim = flower->GetComponent<FlowerAnimation>();
    const Vec3 camera = CameraAt();
    engine::Input::FingerDown(0, On(flower));
    Frames(2);
    EXPECT_FALSE(anim->IsOpen);
    EXPECT_EQ(Playing(flower), "close");
    EXPECT_EQ(Fired("SfxCustom_TouchClose_Flower 1"), 1);
    // The finger slides across the screen: the view does not pan, nothing is carried.
    const Vec2 start = On(flower);
    for (int i = 1; i <= 20; ++i) {
      engine::Input::FingerMove(0, {start.x + 6.0f * i, start.y - 3.0f * i});
      Frames(1);
    }
    EXPECT_NEAR(CameraAt().x, camera.x, 1e-3) << "a finger that landed on a creature does not pan";
    EXPECT_EQ(GlobalVars::draggedObjects.Count(), 0);
    engine::Input::FingerUp(0, {start.x + 120, start.y - 60});
    Frames(1);
    // Tapped again before it reopened by itself: it opens, and stays open.
    engine::Input::FingerDown(1, On(flower));
    Frames(2);
    engine::Input::FingerUp(1, On(flower));
    Frames(1);
    EXPECT_TRUE(anim->IsOpen);
    EXPECT_EQ(Fired("SfxCustom_TouchOpen_Flower 1"), 1);
    Frames(60 * 6);
    EXPECT_TRUE(anim->IsOpen);
    EXPECT_EQ(Fired("SfxCustom_TouchClose_Flower 1"), 1) << "no late close or reopen";
    EXPECT_EQ(Fired("SfxCustom_TouchOpen_Flower 1"), 1);
  }
}

TEST_F(ShoreCreaturesTest, ACrabFreezesUnderTwoFingersAndRunsHomeWhenTheLastIsLifted) {
  for (const char* level : {"Savana", "Australia"}) {
    SCOPED_TRACE(level);
    engine::Object* crab = Load(level, "Crab");
    ASSERT_NE(crab, nullptr);
    const Vec2 at = On(crab);
    engine::Input::FingerDown(0, at);
    Frames(1);
    engine::Input::FingerDown(1, {at.x + 2, at.y});
    Frames(2);
    EXPECT_EQ(Playing(crab).rfind("touch", 0), 0u) << Playing(crab);
    EXPECT_TRUE(Played("tap/crab_start.wav"));
    const float frozen = crab->transform().localPosition().x;
    Frames(30);
    EXPECT_FLOAT_EQ(crab->transform().localPosition().x, frozen) << "frozen while touched";
    engine::Input::FingerUp(0, at);
    Frames(2);
    EXPECT_FALSE(Played("tap/crab_stop.wav")) << "a finger is still on it";
    // The last finger is lifted and another lands in the same frame: the tap goes on.
    engine::Input::FingerUp(1, {at.x + 2, at.y});
    engine::Input::FingerDown(2, at);
    Frames(2);
    EXPECT_FALSE(Played("tap/crab_stop.wav"));
    engine::Input::FingerUp(2, at);
    Frames(2);
    EXPECT_TRUE(Played("tap/crab_stop.wav"));
    Frames(60);
    EXPECT_NE(crab->transform().localPosition().x, frozen) << "it runs home";
    EXPECT_EQ(Playing(crab).rfind("swing", 0), 0u) << Playing(crab);
  }
}

TEST_F(ShoreCreaturesTest, AMusselOpensOrClosesUnderATapWithItsSound) {
  for (const char* level : {"Dinosaurs", "Pole"}) {
    SCOPED_TRACE(level);
    engine::Object* mussel = Load(level, "Mussel 1");
    ASSERT_NE(mussel, nullptr);
    auto* state = mussel->GetComponent<MusselState>();
    Frames(60);  // past the first opening or closing
    const int before = state->status;
    ASSERT_NE(before, MusselState::kMoving);
    engine::Input::FingerDown(0, On(mussel));
    Frames(2);
    engine::Input::FingerUp(0, On(mussel));
    Frames(1);
    EXPECT_EQ(state->status, MusselState::kMoving);
    EXPECT_TRUE(Played(before == MusselState::kOpen ? "mussel/close.wav" : "mussel/open.wav")) << ::testing::PrintToString(Clips());
    Frames(60);
    EXPECT_EQ(state->status, before == MusselState::kOpen ? MusselState::kClosed : MusselState::kOpen);
    if (before == MusselState::kOpen) {
      EXPECT_TRUE(Played("mussel/bubble.wav"));
    }
  }
}

TEST_F(ShoreCreaturesTest, TheNautilusAnswersATapWithItsSound) {
  engine::Object* nautilus = Load("Dinosaurs", "Nautilus");
  ASSERT_NE(nautilus, nullptr);
  // It glides: aim at where it is in this frame.
  engine::Input::FingerDown(0, On(nautilus));
  Frames(1);
  EXPECT_TRUE(nautilus->GetComponent<TapHandler>()->IsMouseTapped);
  engine::Input::FingerUp(0, On(nautilus));
  Frames(1);
  EXPECT_TRUE(Played("tap/nautilus_start.wav"));
  EXPECT_TRUE(Played("tap/nautilus_stop.wav"));
}

TEST_F(ShoreCreaturesTest, AnAnimalCarriedOverACreatureTapsNothing) {
  // In Australia the kangaroo waits beside the first waratah: carried over it and set down, the
  // flower stays open.
  engine::Object* flower = Load("Australia", "Flower 1");
  ASSERT_NE(flower, nullptr);
  engine::Object* kangaroo = world().Find("Animals/Kangaroo");
  ASSERT_NE(kangaroo, nullptr);
  auto screen = [](Vec3 w) {
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint(w);
    return Vec2{s.x, s.y};
  };
  engine::Input::FingerDown(0, screen(kangaroo->transform().position()));
  Frames(3);
  ASSERT_EQ(GlobalVars::draggedObjects.Count(), 1);
  const Vec3 over = flower->transform().position();
  for (int i = 0; i < 60; ++i) {
    engine::Input::FingerMove(0, screen({over.x, over.y + 0.3f, 0}));
    Frames(1);
  }
  engine::Input::FingerUp(0, screen({over.x, over.y + 0.3f, 0}));
  Frames(2);
  EXPECT_TRUE(flower->GetComponent<FlowerAnimation>()->IsOpen);
  EXPECT_EQ(Fired("SfxCustom_TouchClose_Flower 1"), 0);
}

// The chameleon let go over a painted stone rests on it and takes its colour in whatever it plays;
// picked up, it shows its own colour again a second later; let go on another stone, it takes that one.
TEST_F(ShoreCreaturesTest, TheChameleonTakesTheColourOfTheStoneItRestsOn) {
  Load("Australia", "Stone blue");
  engine::Object* chameleon = world().Find("Animals/Chamaleon");
  ASSERT_NE(chameleon, nullptr);
  auto* skeleton = chameleon->GetComponent<engine::SkeletonAnimation>();
  auto screen = [](Vec3 w) {
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint(w);
    return Vec2{s.x, s.y};
  };
  auto ends = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  // Carried over a stone and let go a little above it; then what it plays over 8 s once it has
  // taken a colour.
  auto dropOn = [&](const char* stone) {
    const Vec3 top = world().Find(std::string("GameScene/") + stone)->transform().position() + Vec3{0, 1.2f, 0};
    engine::Input::FingerDown(4, screen(chameleon->transform().position()));
    Frames(3);
    for (int i = 0; i < 70; ++i) {
      engine::Input::FingerMove(4, screen(top));
      Frames(1);
    }
    engine::Input::FingerUp(4, screen(top));
    std::set<std::string> played;
    auto* change = chameleon->GetComponent<ChamaleonChangeColor>();
    for (int i = 0; i < 8 * 60; ++i) {
      Frames(1);
      if (change->colorChanged) played.insert(skeleton->CurrentAnimation(0));
    }
    return played;
  };
  auto* change = chameleon->GetComponent<ChamaleonChangeColor>();
  ASSERT_NE(change, nullptr);
  std::set<std::string> played = dropOn("Stone blue");
  EXPECT_TRUE(change->colorChanged);
  EXPECT_GE(played.size(), 2u) << "its idle and its blink, at least";
  bool allBlue = true;
  for (const std::string& a : played) allBlue = allBlue && ends(a, "_blue");
  EXPECT_TRUE(allBlue) << ::testing::PrintToString(played);
  EXPECT_GE(chameleon->transform().position().y, -2.6f) << "it rests on the stone";

  // Picked up: blue for a second, then its own colour.
  engine::Input::FingerDown(5, screen(chameleon->transform().position()));
  Frames(30);
  EXPECT_TRUE(ends(skeleton->CurrentAnimation(0), "_blue")) << skeleton->CurrentAnimation(0);
  Frames(45);
  EXPECT_FALSE(ends(skeleton->CurrentAnimation(0), "_blue")) << skeleton->CurrentAnimation(0);
  engine::Input::FingerUp(5, screen(chameleon->transform().position()));
  Frames(1);

  played = dropOn("Stone red");
  EXPECT_TRUE(ends(skeleton->CurrentAnimation(0), "_red")) << ::testing::PrintToString(played);
}

}  // namespace
