// Tweens against a test clock: Tween::Update with fixed steps, or whole frames of the world.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/core/registry.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

// Steps tweens by known amounts of time and compares the values they write with ones worked out by
// hand. Tick calls Tween::Update directly, so only tweens advance; tests that destroy objects
// through the world also run Frames, which carries the destruction out. Most tests set a linear
// ease so that expected positions are plain fractions of the way. Later tests cover lifetime: a
// tween or sequence must stop when its target, its bound component or the world goes away.
class TweenTest : public testing_support::WorldTest {
 protected:
  Object* Make(const char* name = "Thing") { return world().CreateObject(name); }
  static void Tick(float dt, int times = 1) {
    for (int i = 0; i < times; ++i) Tween::Update(dt);
  }
};

// The curve's value at half time is what tells the curves apart, as they share their ends at 0 and
// 1.
struct EaseCase {
  Ease ease;
  float half;
};

TEST(EaseTable, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMiddle) {
  // Each Out value is one minus its In value (InQuad 0.25, OutQuad 0.75), and each InOut curve
  // crosses 0.5. Back and Elastic leave the range 0 to 1 on purpose, so InBack is negative here.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},    {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
      {Ease::InOutQuart, 0.5f},    {Ease::InSine, 0.2928932f},   {Ease::OutSine, 0.7071068f},
      {Ease::InOutSine, 0.5f},     {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},
      {Ease::InOutExpo, 0.5f},     {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
      {Ease::InOutBack, 0.5f},     {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
      {Ease::InOutElastic, 0.5f},  {Ease::InBounce, 0.234375f},  {Ease::OutBounce, 0.765625f},
      {Ease::InOutBounce, 0.5f},
  };
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 25u);  // every curve of the enumeration
  for (const auto& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_NEAR(EaseValue(c.ease, 1.0f), 1.0f, 1e-6f);
    Ease back;
    // Names must survive the round trip to the enumeration and back, since scene data stores the
    // name.
    ASSERT_TRUE(EaseFromName(EaseName(c.ease), back));
    EXPECT_EQ(back, c.ease);
  }
  // Scenes name curves by their names.
  Ease read = Ease::Linear;
  LoadContext ctx;
  std::string err;
  EXPECT_TRUE(FieldCodec<Ease>::Read(Json("InOutBounce"), read, ctx, err));
  EXPECT_EQ(read, Ease::InOutBounce);
  // An unknown name has to fail the read.
  EXPECT_FALSE(FieldCodec<Ease>::Read(Json("Wobbly"), read, ctx, err));
  // Time outside 0 to 1 is clamped before the curve is applied. Unclamped, OutQuad at -3 would
  // give 1 - 4 * 4 = -15.
  EXPECT_EQ(EaseValue(Ease::OutQuad, -3.0f), 0.0f);
  EXPECT_EQ(EaseValue(Ease::OutQuad, 7.0f), 1.0f);
}

TEST_F(TweenTest, StartValueIsTakenAtTheFirstUpdateNotWhenMade) {
  Object* o = Make();
  Tween t = Tween::MoveX(o, 10, 1).SetEase(Ease::Linear);
  o->transform().SetPosition({5, 2, 0});  // moved after the tween was made, before it ran
  Tick(0.5f);
  // Halfway from 5 to 10. A start taken when the tween was made would have been 0 and given 5
  // here.
  EXPECT_NEAR(o->transform().position().x, 7.5f, 1e-4f);
  EXPECT_NEAR(o->transform().position().y, 2.0f, 1e-6f);  // MoveX leaves y alone
  Tick(0.5f);
  EXPECT_NEAR(o->transform().position().x, 10.0f, 1e-5f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DelayedTweenTakesItsStartWhenTheDelayIsOver) {
  Object* o = Make();
  // The position is changed during the delay, so the result shows which start was used: from 2 to
  // 4, half of the second gives 3, while a start of 0 would give 2.
  Tween::LocalMove(o, {4, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Tick(0.25f);
  o->transform().SetLocalPosition({2, 0, 0});
  Tick(0.25f);  // delay over: starts from 2
  EXPECT_NEAR(o->transform().localPosition().x, 2.0f, 1e-5f);
  Tick(0.5f);
  EXPECT_NEAR(o->transform().localPosition().x, 3.0f, 1e-5f);
}

TEST_F(TweenTest, SequenceRunsInOrderWithItsCallbackOnce) {
  Object* o = Make();
  std::vector<std::string> log;
  Sequence s = Tween::NewSequence(o);
  s.Append(Tween::MoveX(o, 10, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { log.push_back("middle x=" + std::to_string(int(o->transform().position().x))); })
      .Append(Tween::MoveY(o, 4, 1).SetEase(Ease::Linear))
      .OnComplete([&] { log.push_back("done"); });
  Tick(0.5f);
  EXPECT_NEAR(o->transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-6f);  // the second tween has not begun
  EXPECT_TRUE(log.empty());
  // This one step crosses the join at 1 s: the first tween is finished, the callback runs, and the
  // 0.25 s left over goes to the second tween, so y is 4 * 0.25 = 1.
  Tick(0.75f);  // t = 1.25
  EXPECT_NEAR(o->transform().position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-4f);
  ASSERT_EQ(log.size(), 1u);
  // The callback sees x at 10 because the first tween's end value is written before the callback
  // runs.
  EXPECT_EQ(log[0], "middle x=10");
  Tick(1.0f);
  EXPECT_NEAR(o->transform().position().y, 4.0f, 1e-5f);
  EXPECT_EQ(log, (std::vector<std::string>{"middle x=10", "done"}));
  EXPECT_FALSE(s.IsActive());
  // Time passing after the end must not run either callback again.
  Tick(1.0f);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweenTest, SequenceDrivenByWorldFrames) {
  Object* o = Make();
  int calls = 0;
  Sequence s = Tween::NewSequence(o);
  s.Append(Tween::Scale(o, 2.0f, 0.5f)).AppendCallback([&] { ++calls; }).Append(Tween::Scale(o, 1.0f, 0.5f));
  Frames(20);  // a third of a second
  EXPECT_GT(o->transform().localScale().x, 1.2f);
  EXPECT_EQ(calls, 0);
  // Forty frames are 0.67 s, past the callback at 0.5 s; the next forty pass the end at 1 s.
  Frames(20);
  EXPECT_EQ(calls, 1);
  Frames(40);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(o->transform().localScale().x, 1.0f, 1e-5f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, JoinAndInsertShareTheTimeline) {
  Object* a = Make("A");
  Object* b = Make("B");
  Object* c = Make("C");
  // Join starts b together with a at 0, and Insert places c at 0.5 s whatever was appended. The
  // sequence lasts as long as its longest member, b, which ends at 2 s.
  Sequence s = Tween::NewSequence();
  s.Append(Tween::MoveX(a, 1, 1).SetEase(Ease::Linear))
      .Join(Tween::MoveX(b, 2, 2).SetEase(Ease::Linear))
      .Insert(0.5f, Tween::MoveX(c, 1, 0.5f).SetEase(Ease::Linear));
  Tick(0.25f);
  EXPECT_NEAR(a->transform().position().x, 0.25f, 1e-5f);
  EXPECT_NEAR(b->transform().position().x, 0.25f, 1e-5f);
  EXPECT_NEAR(c->transform().position().x, 0.0f, 1e-6f);
  // At 0.75 s, c has run for 0.25 s of its 0.5 s and is halfway.
  Tick(0.5f);
  EXPECT_NEAR(c->transform().position().x, 0.5f, 1e-5f);
  Tick(1.25f);
  EXPECT_NEAR(b->transform().position().x, 2.0f, 1e-5f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, YoyoLoopGoesThereAndBack) {
  Object* o = Make();
  int rounds = 0, completes = 0;
  Tween t = Tween::LocalMove(o, {1, 0, 0}, 1)
                .SetEase(Ease::Linear)
                .SetLoops(2, LoopType::Yoyo)
                .OnStepComplete([&] { ++rounds; })
                .OnComplete([&] { ++completes; });
  struct Step {
    float dt, x;
  };
  // The total times are 0.5, 1, 1.25, 1.5 and 2 s. The second pass runs backwards, so 1.25 s gives
  // 0.75.
  const Step steps[] = {{0.5f, 0.5f}, {0.5f, 1.0f}, {0.25f, 0.75f}, {0.25f, 0.5f}, {0.5f, 0.0f}};
  for (const auto& st : steps) {
    Tick(st.dt);
    EXPECT_NEAR(o->transform().localPosition().x, st.x, 1e-4f);
  }
  // Each pass counts as a round, there and back being two, while OnComplete waits for the last.
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, EndlessLoopsRestartOrYoyoForEver) {
  Object* r = Make("Restart");
  Object* y = Make("Yoyo");
  Tween tr = Tween::LocalMove(r, {2, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(-1);
  Tween ty = Tween::LocalMove(y, {2, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  // Ten whole passes and a quarter: the yoyo is on an even pass, going forward like the restart,
  // so both are at 2 * 0.25 = 0.5.
  Tick(0.25f, 41);  // 10.25 s
  EXPECT_NEAR(r->transform().localPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(y->transform().localPosition().x, 0.5f, 1e-3f);
  Tick(1.0f);  // 11.25: restart is a quarter in again, yoyo on its way back
  EXPECT_NEAR(r->transform().localPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(y->transform().localPosition().x, 1.5f, 1e-3f);
  EXPECT_TRUE(tr.IsActive());
  EXPECT_TRUE(ty.IsActive());
}

TEST_F(TweenTest, LoopedSequenceRestartsFromTheFirstTween) {
  Object* o = Make("Nautilus");
  Sequence s = Tween::NewSequence(o);
  s.Append(Tween::LocalMove(o, {-1, 0, 0}, 4).SetEase(Ease::Linear))
      .Append(Tween::LocalMove(o, {1, 0, 0}, 4).SetEase(Ease::Linear))
      .SetLoops(-1);
  // Set after the sequence is built but before it runs, so the first tween starts from 1.
  o->transform().SetLocalPosition({1, 0, 0});
  struct Step {
    float dt, x;
  };
  // One round is 8 s: from 1 to -1, then back to 1. The 4 s step goes from 10 s to 14 s, over the
  // turn at -1, and 15 s is 7 s into the second round: -1 + 2 * 0.75 = 0.5.
  const Step steps[] = {{2, 0}, {2, -1}, {2, 0}, {2, 1}, {2, 0}, {4, 0}, {1, 0.5f}};
  for (const auto& st : steps) {
    Tick(st.dt);
    EXPECT_NEAR(o->transform().localPosition().x, st.x, 1e-4f);
  }
  EXPECT_TRUE(s.IsActive());
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweensWithoutCallbacks) {
  Object* o = Make();
  Object* other = Make("Other");
  bool completed = false, killed = false;
  Tween t = Tween::Move(o, {5, 5, 0}, 1).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
  Sequence s = Tween::NewSequence(other);
  int after = 0;
  // The first tween moves the object about to be destroyed, while the sequence itself belongs to
  // the other one.
  s.Append(Tween::MoveX(o, 3, 0.5f)).AppendCallback([&] { ++after; }).Append(Tween::MoveX(other, 3, 0.5f));
  Frames(3);
  world().Destroy(o);
  Frames(2);  // o is gone at the end of the first of these frames
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(completed);
  // Killing by destruction does run OnKill, so cleanup can hang on it, but not OnComplete.
  EXPECT_TRUE(killed);
  // The sequence lives on: its own target is alive; only the dead object's tween is skipped.
  EXPECT_TRUE(s.IsActive());
  // With the five frames before, this makes 75 frames or 1.25 s, past the sequence's 1 s. The
  // callback and the second tween therefore keep their places after the dead one.
  Frames(70);
  EXPECT_EQ(after, 1);
  EXPECT_NEAR(other->transform().position().x, 3.0f, 1e-4f);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyingASequencesTargetKillsTheWholeSequence) {
  Object* o = Make();
  Object* other = Make("Other");
  int calls = 0;
  Sequence s = Tween::NewSequence(o);
  // The owner and the moved object differ here, the reverse of the test above: the owner's end
  // stops even a tween whose own target still lives.
  s.Append(Tween::MoveX(other, 3, 0.5f)).AppendCallback([&] { ++calls; }).SetLoops(-1);
  Frames(2);
  world().Destroy(o);
  Frames(60);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(calls, 0);
  float x = other->transform().position().x;
  Frames(10);
  // Compared exactly, since no tween may write to it any more.
  EXPECT_EQ(other->transform().position().x, x);
}

TEST_F(TweenTest, KillByTargetReachesInsideSequencesAndCanComplete) {
  Object* o = Make();
  Object* holder = Make("Holder");
  Tween a = Tween::MoveX(o, 4, 1);
  Tween b = Tween::Scale(o, 3.0f, 1);
  Sequence s = Tween::NewSequence(holder);
  Tween inner = Tween::MoveY(o, 2, 1);
  s.Append(inner).AppendInterval(1);
  Tick(0.1f);
  bool done = false;
  b.OnComplete([&] { done = true; });
  // The three are a, b and the tween inside the holder's sequence. Passing true moves each to its
  // end first, which is why b's callback runs and x reaches 4.
  EXPECT_EQ(Tween::Kill(o, true), 3);
  EXPECT_TRUE(done);
  EXPECT_NEAR(o->transform().localScale().x, 3.0f, 1e-5f);
  EXPECT_NEAR(o->transform().position().x, 4.0f, 1e-5f);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(inner.IsActive());
  // The sequence's own target is the holder, so it outlives its inner tween.
  EXPECT_TRUE(s.IsActive());
  EXPECT_EQ(Tween::Kill(nullptr), 0);
}

TEST_F(TweenTest, RotationTakesTheShortWay) {
  Object* o = Make();
  o->transform().SetEulerAngles({0, 0, 350});
  // From 350 to 10 is 20 degrees forward through zero: a quarter gives 355, three quarters 365,
  // which reads as 5. The long way would pass through 265.
  Tween::Rotate(o, {0, 0, 10}, 1).SetEase(Ease::Linear);
  Tick(0.25f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 355.0f, 1e-2f);
  Tick(0.5f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 5.0f, 1e-2f);
  Tick(0.25f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 10.0f, 1e-2f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumesWhereItStopped) {
  Object* o = Make();
  Tween t = Tween::MoveX(o, 1, 1).SetEase(Ease::Linear);
  Tick(0.25f);
  t.Pause();
  // The five paused seconds must not count; otherwise the tween would end at once when played.
  Tick(5.0f);
  EXPECT_NEAR(o->transform().position().x, 0.25f, 1e-5f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Tick(0.25f);
  EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsCallbacks) {
  Object* o = Make();
  int calls = 0;
  Sequence s = Tween::NewSequence(o);
  s.Append(Tween::MoveX(o, 2, 1)).AppendCallback([&] { ++calls; }).Append(Tween::MoveY(o, 3, 1)).OnComplete([&] {
    calls += 10;
  });
  Tick(0.1f);
  s.Complete();
  // Completing runs the callback that had not been reached yet (1) and then OnComplete (10), so 11
  // shows that both ran once.
  EXPECT_EQ(calls, 11);
  EXPECT_NEAR(o->transform().position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-5f);
  EXPECT_FALSE(s.IsActive());
  s.Complete();  // ended: nothing more
  EXPECT_EQ(calls, 11);
  // Killing without completing leaves it where it was.
  Tween t = Tween::MoveX(o, 10, 1).SetEase(Ease::Linear);
  Tick(0.5f);
  t.Kill();
  Tick(0.5f);
  // Halfway from 2, where the completed sequence left x, to 10.
  EXPECT_NEAR(o->transform().position().x, 6.0f, 1e-4f);
}

TEST_F(TweenTest, HourLongShakeWobblesRepeatablyAndSettlesWhenCompleted) {
  auto run = [&](std::vector<float>& angles) {
    Object* o = Make("Frame");
    o->transform().SetEulerAngles({0, 0, 30});
    // Reseeding before each run gives the shake the same random numbers, so both runs must list
    // identical angles.
    Random::Seed(7);
    Tween shake = Tween::ShakeRotation(o, 3600, 15, 5, 10, true);
    for (int i = 0; i < 30; ++i) {
      Tick(1.0f / 60);
      angles.push_back(o->transform().eulerAngles().z);
    }
    // Only half a second of the hour has passed, so it is Complete, not the clock, that brings the
    // angle back to 30.
    shake.Complete();
    EXPECT_NEAR(o->transform().eulerAngles().z, 30.0f, 1e-3f);
    EXPECT_FALSE(shake.IsActive());
  };
  std::vector<float> first, second;
  run(first);
  run(second);
  EXPECT_EQ(first, second);
  float largest = 0;
  for (float a : first) {
    float d = std::fabs(a - 30.0f);
    EXPECT_LE(d, 15.01f);
    largest = std::max(largest, d);
  }
  EXPECT_GT(largest, 3.0f);  // it does move
}

TEST_F(TweenTest, ShortPositionShakeEndsWhereItStarted) {
  Object* o = Make();
  o->transform().SetLocalPosition({1, 2, 0});
  Tween::ShakePosition(o, 0.5f, 0.3f, 10, 90, false);
  bool moved = false;
  // Forty steps are 0.67 s, past the shake's 0.5 s, so the last positions are those after its end.
  for (int i = 0; i < 40; ++i) {
    Tick(1.0f / 60);
    Vec3 p = o->transform().localPosition();
    moved = moved || (p - Vec3{1, 2, 0}).Length() > 0.05f;
    // Leaves room for 0.3 on both x and y at once, a distance of about 0.424.
    EXPECT_LE((p - Vec3{1, 2, 0}).Length(), 0.43f);
  }
  EXPECT_TRUE(moved);
  Vec3 p = o->transform().localPosition();
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

TEST_F(TweenTest, GetterSetterTweensColourAndStopWithTheirOwner) {
  struct Paint {
    Color c{1, 1, 1, 1};
  };
  // The getter and setter share ownership of the paint, so it lives at least as long as they do.
  auto paint = std::make_shared<Paint>();
  Object* o = Make("Sprite");
  Tween::To(
      o, [paint] { return paint->c; }, [paint](Color c) { paint->c = c; }, Color{1, 0, 0, 0}, 1)
      .SetEase(Ease::Linear);
  Tick(0.5f);
  EXPECT_NEAR(paint->c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(paint->c.a, 0.5f, 1e-5f);
  world().Destroy(o);
  Frames(1);
  // Read after the frame that carries out the destruction; from then on the tween must leave the
  // colour alone.
  Color before = paint->c;
  Tick(0.5f);
  EXPECT_EQ(paint->c, before);

  float alpha = 1;
  Tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 2).SetEase(Ease::Linear);
  Tick(1);
  EXPECT_NEAR(alpha, 0.5f, 1e-5f);
  // This tween has no owner and its lambdas refer to a local variable. With a second still to run,
  // it must be killed before the test returns.
  Tween::KillAll();
}

TEST_F(TweenTest, EndlessTweenInsideASequenceNeverReachesWhatFollows) {
  Object* o = Make();
  int after = 0;
  Sequence walk = Tween::NewSequence(o);
  walk.Append(Tween::LocalMove(o, {1, 0, 0}, 1).SetEase(Ease::Linear))
      .Append(Tween::LocalMove(o, {0, 0, 0}, 1).SetEase(Ease::Linear))
      .SetLoops(-1);
  Sequence outer = Tween::NewSequence(o);
  outer.Append(Tween::LocalMove(o, {0, 0, 0}, 0.5f)).Append(walk).AppendCallback([&] { ++after; });
  // The first tween takes 0.5 s, which leaves 20 s for the walk, ten rounds of 2 s.
  Tick(0.25f, 4 * 20 + 2);  // 20.5 s
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(outer.IsActive());
  // 20 s into the walk: at its start again, then half a second more.
  EXPECT_NEAR(o->transform().localPosition().x, 0.0f, 1e-3f);
  Tick(0.5f);
  EXPECT_NEAR(o->transform().localPosition().x, 0.5f, 1e-3f);
  outer.Kill();
  // Killing the outer sequence takes the nested one with it.
  EXPECT_FALSE(walk.IsActive());
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensSafely) {
  Object* o = Make();
  Tween second;
  Tween first = Tween::MoveX(o, 1, 0.5f);
  // Changes the set of tweens while an update is going through it; the new tween must survive and
  // the kill must do no harm.
  first.OnComplete([&] {
    second = Tween::MoveX(o, 0, 0.5f);
    first.Kill();  // already ending: harmless
  });
  Sequence s = Tween::NewSequence(o);
  // The sequence kills itself from its own callback, so the move that follows never starts and y
  // stays 0.
  s.AppendInterval(0.25f).AppendCallback([&] { s.Kill(); }).Append(Tween::MoveY(o, 9, 1));
  Tick(0.3f);
  EXPECT_FALSE(s.IsActive());
  Tick(0.3f);
  EXPECT_TRUE(second.IsActive());
  Tick(0.6f);
  EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-6f);
}

TEST_F(TweenTest, SequencesRefuseLoopsAndStrangers) {
  Object* o = Make();
  Sequence a = Tween::NewSequence(o);
  Sequence b = Tween::NewSequence(o);
  LogCapture log;
  a.Append(b);
  // Accepting this would make a cycle, a holding b and b holding a, with no finite length to walk.
  b.Append(a);  // would contain itself
  a.Append(a);
  // With zero duration it is over after the first tick, and an ended tween cannot be appended.
  Tween ended = Tween::MoveX(o, 1, 0);
  Tick(0.1f);
  Sequence c = Tween::NewSequence(o);
  c.Append(ended);
  // One warning for each refused append: a into b, a into itself, and the ended tween into c.
  EXPECT_GE(log.Count(LogLevel::Warning), 3);
  Tick(1.0f);  // and nothing hangs
  SUCCEED();
}

TEST_F(TweenTest, WorldResetForgetsEveryTween) {
  Object* o = Make();
  // Endless, so only the reset can end it.
  Tween t = Tween::MoveX(o, 1, 10).SetLoops(-1);
  world().Reset();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace

namespace {

using testing_support::Probe;

// Here the tweens write through captured pointers and references, or into objects that are
// destroyed, so each test checks when the writing stops or in what order it happens.
class TweenBindingTest : public testing_support::WorldTest {};

TEST_F(TweenBindingTest, BoundToAComponentDiesWithIt) {
  Object* o = world().CreateObject("Sprite");
  auto* probe = o->AddComponent<Probe>();
  // No target is given and the lambdas hold a bare pointer, so BindTo is all that links the tween
  // to the component's life.
  Tween t = Tween::To([probe] { return probe->speed; }, [probe](float v) { probe->speed = v; }, 10.0f, 1)
                .SetEase(Ease::Linear)
                .BindTo(probe);
  Tween::Update(0.5f);
  EXPECT_NEAR(probe->speed, 5.0f, 1e-5f);
  world().Destroy(probe);  // the component only; the object stays
  Frames(1);
  EXPECT_NE(world().Find("Sprite"), nullptr);
  Tween::Update(0.25f);  // would write into a freed component
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenBindingTest, FadeTouchesOnlyAlphaBesideAColourTween) {
  Object* o = world().CreateObject("Cloud");
  Color c{1, 1, 1, 1};
  auto get = [&c] { return c; };
  auto set = [&c](Color v) { c = v; };
  // The target colour has alpha 1, so this tween writes alpha too; the fade's result holds only
  // because tweens update in the order they were made.
  Tween::To(o, get, set, Color{0, 0, 0, 1}, 1).SetEase(Ease::Linear);
  Tween::Fade(o, get, set, 0.0f, 2).SetEase(Ease::Linear);
  Tween::Update(0.5f);
  EXPECT_NEAR(c.r, 0.5f, 1e-5f);
  // The colour tween wrote alpha 1 first; the fade, made later, writes after it.
  EXPECT_NEAR(c.a, 0.75f, 1e-5f);
  // The colour tween ends within this step and writes alpha 1 a last time, and the fade must still
  // have the final word.
  Tween::Update(1.5f);
  EXPECT_NEAR(c.r, 0.0f, 1e-5f);
  EXPECT_NEAR(c.a, 0.0f, 1e-5f);
}

TEST_F(TweenBindingTest, DestroyedAtOnceIsNeverWritten) {
  Object* o = world().CreateObject("Gone");
  Tween t = Tween::Move(o, {1, 1, 0}, 1);
  Tween::Update(0.1f);
  // No frame runs in between, so the very next update has to notice that the object is gone.
  world().DestroyImmediate(o);
  Tween::Update(0.1f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenBindingTest, LoopingTweenInsideASequenceAndAYoyoSequence) {
  Object* o = world().CreateObject("Pulse");
  int rounds = 0;
  Sequence s = Tween::NewSequence(o);
  s.Append(Tween::Scale(o, 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo))
      .AppendCallback([&] { ++rounds; })
      .SetLoops(2, LoopType::Yoyo);
  struct Step {
    float dt, scale;
  };
  // Inner: up in 0.5 s, down in 0.5 s. Outer yoyo: the same timeline backwards.
  const Step steps[] = {{0.25f, 1.5f}, {0.5f, 1.5f}, {0.25f, 1.0f}, {0.25f, 1.5f}, {0.5f, 1.5f}, {0.25f, 1.0f}};
  for (const auto& st : steps) {
    Tween::Update(st.dt);
    EXPECT_NEAR(o->transform().localScale().x, st.scale, 1e-4f);
  }
  EXPECT_EQ(rounds, 1);  // callbacks fire going forward only
  EXPECT_FALSE(s.IsActive());
}

}  // namespace
