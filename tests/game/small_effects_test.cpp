// The pulse and the shake.
#include <gtest/gtest.h>

#include "game/common/small_effects.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

// Steps a shake and a scale pulse frame by frame and checks the pose they give and the pose they
// leave. A shake moves the object around the position it had when Shake was called, with an
// intensity that starts at 0.3 and runs out. A pulse swings the scale until Stop is called.
class SmallEffectsTest : public testing_support::WorldTest {};

TEST_F(SmallEffectsTest, ShakeLastsAHundredAndFiftyFramesAndRestartsFromTheShakenPose) {
  engine::Object* o = world().CreateObject("Panel");
  o->transform().SetPosition({2, 3, 0});
  auto* s = o->AddComponent<ObjectShake>();
  Frames(1);
  s->Shake();
  int moving = 0;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    moving += s->temp_shake_intensity > 0;
    float off = (o->transform().position() - Vec3{2, 3, 0}).Length();
    EXPECT_LE(off, 0.3f + 1e-4f);
  }
  // Losing 0.3 over 150 frames means 0.002 a frame. The intensity is read after each frame, so the
  // 150th already finds about 0 and 149 are counted, give or take one for rounding.
  EXPECT_NEAR(moving, 149, 1);
  EXPECT_LT((o->transform().position() - Vec3{2, 3, 0}).Length(), 0.0025f) << "left within 0.002 of its origin";

  s->Shake();
  Frames(10);
  Vec3 shaken = o->transform().position();
  s->Shake();
  EXPECT_EQ(s->originPosition, shaken) << "a second shake restarts around the pose of that moment";
  EXPECT_FLOAT_EQ(s->temp_shake_intensity, 0.3f);
}

TEST_F(SmallEffectsTest, WhobblingPulsesUntilStoppedAndStopWithoutPulseDoesNothing) {
  engine::Object* o = world().CreateObject("Button");
  auto* w = o->AddComponent<Whobbling>();
  w->autoStart = false;
  o->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
  Frames(2);
  w->Stop();
  Frames(30);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.7f) << "stopping a pulse that is not running changes nothing";
  w->Bounce();
  // The scale is high after 30 frames, low after 60 and high again after 90, so one pulse takes
  // about a second.
  Frames(30);  // half a pulse up
  EXPECT_GT(o->transform().localScale().x, 1.1f);
  Frames(30);
  EXPECT_LT(o->transform().localScale().x, 1.1f);
  Frames(30);
  EXPECT_GT(o->transform().localScale().x, 1.1f) << "it loops";
  w->Stop();
  Frames(30);
  // A stopped pulse settles at a scale of 1, not at the 0.7 the object had before it.
  EXPECT_NEAR(o->transform().localScale().x, 1, 1e-3);
}

}  // namespace
