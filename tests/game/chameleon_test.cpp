// The chameleon's colour from what it touches, and the ambience's fades.
#include <gtest/gtest.h>

#include "engine/audio/audio_bank.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/animals/chameleon.h"
#include "game/animals/dinosaur_state.h"
#include "support/world_fixture.h"

using namespace zoravel;

namespace {

// Both tests build their objects in an empty world and let frames pass, at 60 to the second, then
// read the outcome from the component itself or from the list of fired sounds.
class ChameleonTest : public testing_support::WorldTest {};

// The leaf has no rigid body and stays put while the chameleon falls onto it. The mark has to
// survive a drag message and 70 more frames.
TEST_F(ChameleonTest, WithoutAnimationItMarksTheFirstColouredContactAndLooksNoMore) {
  engine::Object* leaf = world().CreateObject("Leaf");
  leaf->transform().SetPosition({0, -1, 0});
  leaf->AddComponent<engine::BoxCollider2D>()->size = {6, 1};
  leaf->AddComponent<ChamaleonActivator>()->color = "red";
  engine::Object* c = world().CreateObject("Chamaleon");
  c->AddComponent<engine::Rigidbody2D>();
  c->AddComponent<engine::BoxCollider2D>();
  auto* change = c->AddComponent<ChamaleonChangeColor>();
  Frames(60);
  EXPECT_TRUE(change->colorChanged);
  c->SendMessage("OnStartDrag");
  Frames(70);
  EXPECT_TRUE(change->colorChanged) << "its reset does nothing without an animation";
}

TEST_F(ChameleonTest, FadesAlternateAndSkipWhileAnAnimalIsUnderwater) {
  auto* fades = world().CreateObject("Ambience timer")->AddComponent<RandomFadeInFadeOutEvents>();
  // Equal limits take the chance out of the wait: one event a second. The checks at 65, 125 and
  // 185 frames each come a few frames after one is due.
  fades->fadeWaitMin = fades->fadeWaitMax = 1;
  auto* checker = world().CreateObject("Dino")->AddComponent<DinosaursUnderwaterChecker>();
  engine::AudioBank::ClearFired();
  auto count = [](const std::string& name) {
    int n = 0;
    for (const auto& f : engine::AudioBank::fired()) n += f == "SfxCustom_" + name;
    return n;
  };
  Frames(65);
  EXPECT_EQ(count("RandomFadeOut"), 1) << "the first event fades out";
  checker->isUnderwater = true;
  Frames(60);
  // A skipped turn does not advance the alternation, so the fade in is still next when the animal
  // surfaces.
  EXPECT_EQ(count("RandomFadeIn"), 0) << "skipped under water";
  checker->isUnderwater = false;
  Frames(60);
  EXPECT_EQ(count("RandomFadeIn"), 1) << "and the skipped one comes next";
  EXPECT_EQ(count("RandomFadeOut"), 1);
}

}  // namespace
