// The skeleton format end to end, with the small test figure tests/fixtures/assets/skeletons/critter.json.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/log.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

float AngleGap(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

class SkeletonTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SkeletonData::ClearCache();
  }
  std::shared_ptr<const SkeletonData> Critter() { return SkeletonData::Load("skeletons/critter.json"); }
  SkeletonAnimation* Figure(const std::string& asset = "skeletons/critter.json", const std::string& start = "") {
    Object* o = world().CreateObject("Critter");
    auto* f = o->AddComponent<SkeletonAnimation>();
    f->skeletonDataAsset = asset;
    f->animationName = start;
    return f;
  }
  // Poses a fresh skeleton at `time` into `name` (looping).
  void PoseAt(const std::string& name, float time, Skeleton& sk) {
    AnimationState state(Critter());
    std::vector<AnimationNotice> notices;
    ASSERT_TRUE(state.SetAnimation(0, name, true));
    state.Update(time, notices);
    state.Apply(sk);
  }
  static std::vector<std::string> Describe(const std::vector<AnimationNotice>& ns) {
    std::vector<std::string> out;
    for (const auto& n : ns) {
      switch (n.kind) {
        case AnimationNotice::Kind::Start: out.push_back("start " + n.animation); break;
        case AnimationNotice::Kind::End: out.push_back("end " + n.animation); break;
        case AnimationNotice::Kind::Complete: out.push_back("complete " + n.animation + " " + std::to_string(n.loops)); break;
        case AnimationNotice::Kind::Event: out.push_back("event " + n.name + " " + n.text); break;
      }
    }
    return out;
  }
};

TEST_F(SkeletonTest, ReadsTheTestFigure) {
  auto d = Critter();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->bones.size(), 4u);
  EXPECT_EQ(d->bones[static_cast<size_t>(d->FindBone("head"))].parent, d->FindBone("body"));
  EXPECT_EQ(d->slots.size(), 4u);
  EXPECT_EQ(d->drawOrder, (std::vector<int>{d->FindSlot("tail"), d->FindSlot("body"), d->FindSlot("head"), d->FindSlot("eye")}));
  EXPECT_EQ(d->animations.size(), 3u);
  EXPECT_FLOAT_EQ(d->FindAnimation("swing")->duration, 1.0f);
  EXPECT_FLOAT_EQ(d->FindAnimation("blink")->duration, 0.4f);
  EXPECT_FLOAT_EQ(d->FindAnimation("touch")->duration, 0.5f);
  EXPECT_FLOAT_EQ(d->height, 3.0f);
  EXPECT_FLOAT_EQ(d->Mix("swing", "touch"), 0.2f);
  EXPECT_FLOAT_EQ(d->Mix("touch", "swing"), 0.0f);
  EXPECT_EQ(Critter(), d);  // read once, shared
}

TEST_F(SkeletonTest, BoneWorldTransformsAtGivenTimes) {
  struct Row {
    float time;
    const char* bone;
    float x, y, rotation;
  };
  const float c5 = std::cos(5 * 3.14159265f / 180), s5 = std::sin(5 * 3.14159265f / 180);
  const float c10 = std::cos(10 * 3.14159265f / 180), s10 = std::sin(10 * 3.14159265f / 180);
  const Row rows[] = {
      {0.0f, "body", 0, 1, 0},
      {0.0f, "head", 1, 1, 0},
      {0.0f, "tail", -1, 1, 180},
      {0.25f, "body", 0, 1, 5},
      {0.25f, "head", c5, 1 + s5, 5},                      // stepped translate still at its first key
      {0.25f, "tail", -c5, 1 - s5, 185 + 90 * 0.129162f},  // ease-in-out curve, slow at first
      {0.5f, "head", c10 - 0.5f * s10, 1 + s10 + 0.5f * c10, 10},  // the step to y 0.5 has come
      {0.5f, "tail", -c10, 1 - s10, 190 + 45},             // a symmetric curve is halfway at half time
      {0.75f, "head", c5 - 0.5f * s5, 1 + s5 + 0.5f * c5, 5},
      {1.25f, "body", 0, 1, 5},                            // the loop has come round
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.bone) + " at " + std::to_string(r.time));
    Skeleton sk(Critter());
    PoseAt("swing", r.time, sk);
    const Affine2D* m = sk.FindBoneWorld(r.bone);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->tx, r.x, 1e-4f);
    EXPECT_NEAR(m->ty, r.y, 1e-4f);
    EXPECT_LT(AngleGap(m->rotation(), r.rotation), 0.05f);
  }
}

TEST_F(SkeletonTest, SteppedLinearAndCurvedKeys) {
  auto d = Critter();
  const AnimationData* swing = d->FindAnimation("swing");
  const ValueTimeline *rotate = nullptr, *step = nullptr, *curve = nullptr;
  for (const auto& tl : swing->values) {
    if (tl.target == d->FindBone("body")) rotate = &tl;
    if (tl.target == d->FindBone("head")) step = &tl;
    if (tl.target == d->FindBone("tail")) curve = &tl;
  }
  ASSERT_TRUE(rotate && step && curve);
  struct Row {
    const ValueTimeline* tl;
    float time, value;
  };
  const Row rows[] = {
      {rotate, 0.1f, 2},    {rotate, 0.5f, 10},  {rotate, 0.9f, 2},    // linear
      {step, 0.499f, 0},    {step, 0.5f, 0.5f},  {step, 0.99f, 0.5f},  // stepped: y holds, then jumps
      {curve, 0.5f, 45},    {curve, 1.0f, 90},   {curve, 5.0f, 90},    // Bézier, and after the last key
  };
  for (const Row& r : rows) {
    float v[4];
    r.tl->Evaluate(r.time, v);
    float got = r.tl == step ? v[1] : v[0];
    EXPECT_NEAR(got, r.value, 1e-3f) << "at " << r.time;
  }
  float v[4];
  curve->Evaluate(0.25f, v);
  EXPECT_GT(v[0], 0.0f);
  EXPECT_LT(v[0], 90 * 0.25f);  // slower than linear at the start
}

TEST_F(SkeletonTest, AttachmentSwapAndColourKeys) {
  SkeletonAnimation* f = Figure();
  ASSERT_TRUE(f->SetAnimation(0, "blink", false));
  auto eyeImage = [&]() -> std::string {
    std::vector<SkeletonDrawItem> items;
    f->CollectDrawItems(items);
    for (const auto& it : items)
      if (it.slot == f->skeletonData()->FindSlot("eye")) return *it.image;
    return "(hidden)";
  };
  EXPECT_EQ(eyeImage(), "skeletons/critter/eye_open.svg");  // the setup pose until the first update
  f->Advance(0.1f);
  EXPECT_EQ(eyeImage(), "skeletons/critter/eye_closed.svg");
  f->Advance(0.1f);
  std::vector<SkeletonDrawItem> items;
  f->CollectDrawItems(items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_NEAR(items[1].color.g, 0.5f, 1e-4f);  // body fading to red, half way at 0.2
  EXPECT_NEAR(items[1].color.a, 0.5f, 1e-4f);
  f->Advance(0.15f);
  EXPECT_EQ(eyeImage(), "skeletons/critter/eye_open.svg");
  ASSERT_TRUE(f->SetAnimation(0, "touch", false));
  f->Advance(0.01f);
  EXPECT_EQ(eyeImage(), "(hidden)");  // a null key hides the slot
}

TEST_F(SkeletonTest, MixingFadesFromTheOldAnimation) {
  SkeletonAnimation* f = Figure();
  ASSERT_TRUE(f->SetAnimation(0, "swing", true));
  f->Advance(0.5f);
  ASSERT_TRUE(f->SetAnimation(0, "touch", false));  // a 0.2 s mix for this pair
  f->Advance(0.1f);
  const Skeleton* sk = f->skeleton();
  int body = f->skeletonData()->FindBone("body"), head = f->skeletonData()->FindBone("head");
  // swing at 0.6 has the body at 8 degrees, touch at -20: half way is -6.
  EXPECT_NEAR(sk->bones()[static_cast<size_t>(body)].rotation, -6.0f, 1e-3f);
  // Only swing moves the head (up by 0.5): it eases back to its setup place.
  EXPECT_NEAR(sk->bones()[static_cast<size_t>(head)].y, 0.25f, 1e-4f);
  f->Advance(0.1f);
  EXPECT_NEAR(sk->bones()[static_cast<size_t>(body)].rotation, -20.0f, 1e-3f);
  EXPECT_NEAR(sk->bones()[static_cast<size_t>(head)].y, 0.0f, 1e-4f);
  // The default mix of this file is 0: straight over.
  ASSERT_TRUE(f->SetAnimation(0, "swing", true));
  f->Advance(0.25f);
  EXPECT_NEAR(sk->bones()[static_cast<size_t>(body)].rotation, 5.0f, 1e-3f);
  // A mix given in code wins over the file.
  f->SetMix("swing", "blink", 0.5f);
  EXPECT_TRUE(f->SetAnimation(0, "blink", false));
}

// Figures of one kind share the pose last worked out for a figure in the same state: each figure,
// posed among others in step and out of step with it (fading, too), gets exactly the pose it gets
// alone, and a figure whose state moved on does not keep the shared one.
TEST_F(SkeletonTest, FiguresOfOneKindInAndOutOfStepEachGetTheirOwnPose) {
  struct Case {
    const char* first;
    float firstTime;
    const char* then;  // set after the first time, or nullptr
    float thenTime;
  };
  const std::vector<Case> cases = {
      {"swing", 0.25f, nullptr, 0},  {"swing", 0.25f, nullptr, 0},   {"swing", 0.6f, nullptr, 0},
      {"blink", 0.1f, nullptr, 0},   {"swing", 0.5f, "touch", 0.1f}, {"swing", 0.25f, nullptr, 0},
      {"swing", 0.5f, "touch", 0.1f}, {"touch", 0.05f, nullptr, 0},
  };
  auto play = [](AnimationState& state, const Case& c) {
    std::vector<AnimationNotice> notices;
    ASSERT_TRUE(state.SetAnimation(0, c.first, true));
    state.Update(c.firstTime, notices);
    if (c.then) {
      ASSERT_TRUE(state.SetAnimation(0, c.then, false));
      state.Update(c.thenTime, notices);
    }
  };
  auto expectSame = [](const Skeleton& got, const Skeleton& want, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.bones().size(), want.bones().size());
    for (size_t i = 0; i < got.bones().size(); ++i) {
      EXPECT_EQ(got.bones()[i].x, want.bones()[i].x) << "bone " << i;
      EXPECT_EQ(got.bones()[i].y, want.bones()[i].y) << "bone " << i;
      EXPECT_EQ(got.bones()[i].rotation, want.bones()[i].rotation) << "bone " << i;
      const Vec2 g = got.BoneWorld(static_cast<int>(i)).Apply({1, 2}), w = want.BoneWorld(static_cast<int>(i)).Apply({1, 2});
      EXPECT_EQ(g.x, w.x) << "bone " << i;
      EXPECT_EQ(g.y, w.y) << "bone " << i;
    }
    for (size_t i = 0; i < got.slots().size(); ++i) {
      EXPECT_EQ(got.slots()[i].attachment, want.slots()[i].attachment) << "slot " << i;
      EXPECT_EQ(got.slots()[i].color.a, want.slots()[i].color.a) << "slot " << i;
    }
  };
  // Each pose alone: a data of its own, loaded afresh, so nothing is shared with another figure.
  std::vector<Skeleton> alone;
  for (const Case& c : cases) {
    SkeletonData::ClearCache();
    auto data = Critter();
    AnimationState state(data);
    play(state, c);
    alone.emplace_back(data);
    state.Apply(alone.back());
  }
  // All of them from one data, posed one after the other, twice round.
  SkeletonData::ClearCache();
  auto shared = Critter();
  std::vector<AnimationState> states;
  std::vector<Skeleton> figures;
  for (const Case& c : cases) {
    states.emplace_back(shared);
    play(states.back(), c);
    figures.emplace_back(shared);
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < cases.size(); ++i) {
      states[i].Apply(figures[i]);
      expectSame(figures[i], alone[i], "figure " + std::to_string(i) + ", round " + std::to_string(round));
    }
  // The first figure moves on; the second, still in the old state, keeps the old pose.
  std::vector<AnimationNotice> notices;
  states[0].Update(0.1f, notices);
  states[0].Apply(figures[0]);
  states[1].Apply(figures[1]);
  expectSame(figures[1], alone[1], "the figure left in the old state");
  {
    SkeletonData::ClearCache();
    auto data = Critter();
    AnimationState state(data);
    play(state, cases[0]);
    state.Update(0.1f, notices);
    Skeleton fresh(data);
    state.Apply(fresh);
    expectSame(figures[0], fresh, "the figure that moved on");
  }
}

// A figure's pose is worked out only when something reads it, and kept while its tracks stand
// still: whatever is read, and whenever, is the pose worked out afresh at the end of its last
// Advance. The fresh pose comes from a state of its own on a data of its own, posed at once.
TEST_F(SkeletonTest, PoseReadLateOrKeptIsThePoseWorkedOutAfresh) {
  struct Step {
    const char* what;
    const char* before;  // set on track 0 before the advance (looping unless "touch"), or nullptr
    float dt, timeScale;
    const char* after;  // set after the advance, before anything reads the figure
    bool read;
  };
  const std::vector<Step> steps = {
      {"starts swinging", "swing", 0.1f, 1, nullptr, true},
      {"swings unread", nullptr, 0.1f, 1, nullptr, false},
      {"swings unread again", nullptr, 0.15f, 1, nullptr, false},
      {"read after frames unread", nullptr, 0.05f, 1, nullptr, true},
      {"held still", nullptr, 0.1f, 0, nullptr, true},
      {"held still, read again", nullptr, 0.1f, 0, nullptr, true},
      {"a new animation set after the advance", nullptr, 0.1f, 1, "blink", true},
      {"the new one plays", nullptr, 0.05f, 1, nullptr, true},
      {"a whole round of the blink (0.4 s) later", nullptr, 0.4f, 1, nullptr, true},
      {"fading into a touch, unread", "swing", 0.3f, 1, nullptr, false},
      {"fading", "touch", 0.05f, 1, nullptr, true},
      {"the fade goes on", nullptr, 0.05f, 1, nullptr, true},
      {"the touch ends and holds", nullptr, 0.5f, 1, nullptr, true},
      {"held after its end", nullptr, 0.25f, 1, nullptr, true},
      {"swinging again, set after and unread", nullptr, 0.1f, 1, "swing", false},
      {"swinging again, read", nullptr, 0.2f, 1, nullptr, true},
  };
  SkeletonAnimation* figure = Figure();
  SkeletonAnimation* sameKind = Figure();  // read every step: the shared pose of its kind moves on
  ASSERT_TRUE(figure->Initialize() && sameKind->Initialize());
  SkeletonData::ClearCache();
  auto data = Critter();
  ASSERT_NE(data.get(), figure->skeletonData());
  AnimationState fresh(data);
  std::vector<AnimationNotice> notices;
  auto set = [&](const char* name) {
    const bool loop = std::string(name) != "touch";
    ASSERT_TRUE(figure->SetAnimation(0, name, loop));
    ASSERT_TRUE(sameKind->SetAnimation(0, name, loop));
    ASSERT_TRUE(fresh.SetAnimation(0, name, loop));
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) set(step.before);
    const float dt = step.dt;
    figure->timeScale = sameKind->timeScale = step.timeScale;
    figure->Advance(dt);
    sameKind->Advance(dt);
    fresh.Update(dt * step.timeScale, notices);
    Skeleton want(data);
    fresh.Apply(want);
    ASSERT_NE(sameKind->skeleton(), nullptr);
    sameKind->skeleton()->bones();
    if (step.after) set(step.after);
    if (!step.read) continue;
    const Skeleton& got = *figure->skeleton();
    ASSERT_EQ(got.bones().size(), want.bones().size());
    for (size_t i = 0; i < got.bones().size(); ++i) {
      const BonePose &g = got.bones()[i], &w = want.bones()[i];
      EXPECT_EQ(g.x, w.x) << "bone " << i;
      EXPECT_EQ(g.y, w.y) << "bone " << i;
      EXPECT_EQ(g.rotation, w.rotation) << "bone " << i;
      EXPECT_EQ(g.scaleX, w.scaleX) << "bone " << i;
      EXPECT_EQ(g.scaleY, w.scaleY) << "bone " << i;
      const Vec2 gw = got.BoneWorld(static_cast<int>(i)).Apply({1, 2}), ww = want.BoneWorld(static_cast<int>(i)).Apply({1, 2});
      EXPECT_EQ(gw.x, ww.x) << "bone " << i;
      EXPECT_EQ(gw.y, ww.y) << "bone " << i;
    }
    for (size_t i = 0; i < got.slots().size(); ++i) {
      EXPECT_EQ(got.slots()[i].attachment, want.slots()[i].attachment) << "slot " << i;
      EXPECT_EQ(got.slots()[i].color.a, want.slots()[i].color.a) << "slot " << i;
    }
    std::vector<SkeletonDrawItem> drawn, wanted;
    figure->CollectDrawItems(Affine2D{}, drawn);
    want.CollectDrawItems(Affine2D{}, figure->color, wanted);
    ASSERT_EQ(drawn.size(), wanted.size());
    for (size_t i = 0; i < drawn.size(); ++i)
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(drawn[i].corners[k].x, wanted[i].corners[k].x) << "picture " << i;
        EXPECT_EQ(drawn[i].corners[k].y, wanted[i].corners[k].y) << "picture " << i;
      }
  }
}

TEST_F(SkeletonTest, QueueWithDelayFollowsTheEndOfTheCurrent) {
  AnimationState state(Critter());
  std::vector<AnimationNotice> notices;
  ASSERT_TRUE(state.SetAnimation(0, "blink", false));
  ASSERT_TRUE(state.AddAnimation(0, "swing", true, 0.6f));  // blink ends at 0.4: swing at 1.0
  EXPECT_EQ(state.QueuedCount(0), 1);
  for (int i = 0; i < 7; ++i) state.Update(0.125f, notices);  // 0.875
  EXPECT_EQ(state.CurrentName(0), "blink");
  state.Update(0.125f, notices);
  EXPECT_EQ(state.CurrentName(0), "swing");
  EXPECT_TRUE(state.CurrentLoops(0));
  EXPECT_NEAR(state.CurrentTime(0), 0.0f, 1e-5f);
  EXPECT_EQ(Describe(notices), (std::vector<std::string>{"start blink", "event Blink soft", "complete blink 1",
                                                         "end blink", "start swing"}));
  // Queued without delay after a looping animation: at the end of the round it is in.
  notices.clear();
  state.Update(0.3f, notices);
  ASSERT_TRUE(state.AddAnimation(0, "blink", false, 0));
  state.Update(0.6f, notices);  // 0.9: still swinging
  EXPECT_EQ(state.CurrentName(0), "swing");
  state.Update(0.2f, notices);  // 1.1: blink took over at 1.0
  EXPECT_EQ(state.CurrentName(0), "blink");
  EXPECT_NEAR(state.CurrentTime(0), 0.1f, 1e-4f);
  // SetAnimation drops the queue.
  ASSERT_TRUE(state.AddAnimation(0, "touch", false, 0));
  ASSERT_TRUE(state.SetAnimation(0, "swing", true));
  EXPECT_EQ(state.QueuedCount(0), 0);
  // On an empty track a delay waits before starting.
  ASSERT_TRUE(state.AddAnimation(1, "touch", false, 0.5f));
  state.Update(0.25f, notices);
  Skeleton sk(Critter());
  state.Apply(sk);
  EXPECT_NEAR(sk.bones()[1].rotation, 5.0f, 1e-3f);  // swing alone, a quarter in
  state.Update(0.5f, notices);
  state.Apply(sk);
  EXPECT_NEAR(sk.bones()[1].rotation, -20.0f, 1e-3f);  // track 1 on top
}

TEST_F(SkeletonTest, QueuedBehindOneThatEndedLongAgoStartsNowFromItsBeginning) {
  AnimationState state(Critter());
  std::vector<AnimationNotice> notices;
  ASSERT_TRUE(state.SetAnimation(0, "blink", false));
  state.Update(10.0f, notices);
  notices.clear();
  ASSERT_TRUE(state.AddAnimation(0, "swing", true, 0));
  state.Update(0.1f, notices);
  EXPECT_EQ(state.CurrentName(0), "swing");
  EXPECT_NEAR(state.CurrentTime(0), 0.1f, 1e-4f);
  EXPECT_EQ(Describe(notices), (std::vector<std::string>{"end blink", "start swing"}));  // no burst of old events
}

TEST_F(SkeletonTest, EventsOncePerRoundWhateverTheFrameLength) {
  struct Row {
    float dt;
    int frames;
  };
  const Row rows[] = {{1.0f / 60, 200}, {0.3f, 11}, {0.25f, 14}, {1.1f, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dt);
    SkeletonData::ClearCache();
    SkeletonAnimation* f = Figure("skeletons/critter.json", "swing");
    std::vector<std::string> steps;
    int completes = 0, lastLoops = 0;
    f->Subscribe(nullptr, [&](const AnimationNotice& n) {
      if (n.kind == AnimationNotice::Kind::Event) steps.push_back(n.text);
      if (n.kind == AnimationNotice::Kind::Complete) {
        ++completes;
        lastLoops = n.loops;
      }
    });
    for (int i = 0; i < r.frames; ++i) f->Advance(r.dt);  // 3.25 to 3.33 s
    EXPECT_EQ(steps, (std::vector<std::string>{"left", "right", "left", "right", "left", "right", "left"}));
    EXPECT_EQ(completes, 3);
    EXPECT_EQ(lastLoops, 3);
  }
}

// A looping animation without events still completes once per round, at the frame the round
// ends (also on the exact end of a round), and a huge step counts only the last 64 rounds.
TEST_F(SkeletonTest, LoopWithoutEventsCompletesOncePerRound) {
  struct Row {
    float dt;
    int frames;
    int completes;
  };
  const Row rows[] = {{1.0f / 60, 100, 3}, {0.25f, 7, 3}, {0.5f, 2, 2}, {0.5f, 1, 1}, {0.1f, 4, 0}, {100.0f, 1, 64}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dt << " x " << r.frames);
    AnimationState state(Critter());
    ASSERT_TRUE(state.SetAnimation(0, "touch", true));  // 0.5 s, no events
    std::vector<std::string> seen;
    for (int i = 0; i < r.frames; ++i) {
      std::vector<AnimationNotice> notices;
      state.Update(r.dt, notices);
      for (const std::string& d : Describe(notices)) seen.push_back(std::to_string(i) + " " + d);
    }
    std::vector<std::string> expected{"0 start touch"};
    float t = 0;
    int loops = 0;
    for (int i = 0; i < r.frames; ++i) {
      float before = t;
      t += r.dt;
      int rounds = static_cast<int>(std::floor(t / 0.5f)) - static_cast<int>(std::floor(before / 0.5f));
      for (int k = 0; k < std::min(rounds, 64); ++k) expected.push_back(std::to_string(i) + " complete touch " + std::to_string(++loops));
    }
    EXPECT_EQ(loops, r.completes);
    EXPECT_EQ(seen, expected);
  }
}

// A step that only moves the clocks (QuietStep, as a figure's Advance takes it) leaves the state
// where Update would have: the same notices (none where it was quiet), the same times to the bit
// and the same pose, also for steps that land on an event, on a round's end or an ulp either side,
// through fades, a non-looping animation's end and a queued one's start.
TEST_F(SkeletonTest, QuietStepsTellAndPoseWhatUpdateWould) {
  const float ulp = std::nextafter(0.25f, 1.0f) - 0.25f;
  using Start = std::function<void(AnimationState&)>;
  auto loop = [](const char* name) -> Start {  // swing: 1 s, events at 0.25 and 0.75; touch: 0.5 s, none
    return [name](AnimationState& s) { ASSERT_TRUE(s.SetAnimation(0, name, true)); };
  };
  // A fade of 0.3 s from a swing into a blink (0.4 s, an event at 0.1, not looping), then a
  // swing queued after it.
  const Start fadeQueue = [](AnimationState& s) {
    std::vector<AnimationNotice> ignored;
    s.SetDefaultMix(0.3f);
    ASSERT_TRUE(s.SetAnimation(0, "swing", true));
    s.Update(0.2f, ignored);
    ASSERT_TRUE(s.SetAnimation(0, "blink", false));
    ASSERT_TRUE(s.AddAnimation(0, "swing", true, 0.2f));
  };
  struct Row {
    const char* what;
    Start start;
    std::vector<float> steps;
  };
  auto repeat = [](float dt, int n) { return std::vector<float>(static_cast<size_t>(n), dt); };
  const std::vector<Row> rows = {
      {"swing at 60 fps", loop("swing"), repeat(1.0f / 60, 200)},
      {"swing by quarters", loop("swing"), repeat(0.25f, 12)},
      {"swing by 0.05", loop("swing"), repeat(0.05f, 50)},
      {"swing by 0.1", loop("swing"), repeat(0.1f, 33)},
      {"swing round events", loop("swing"),
       {0.25f - ulp, ulp, 0, ulp, 0.5f - 2 * ulp, ulp, ulp, 0.25f - 2 * ulp, ulp, 3 * ulp, 0.3f}},
      {"swing with whole rounds", loop("swing"), {0.1f, 1.0f, 0.1f, 2.0f, 0.05f}},
      {"touch at 60 fps", loop("touch"), repeat(1.0f / 60, 100)},
      {"touch by eighths", loop("touch"), repeat(0.125f, 9)},
      {"touch round its end", loop("touch"), {0.5f - ulp, ulp, 0.5f - ulp, ulp / 2, ulp, 0.3f, 0.2f}},
      {"fade, end, queue at 60 fps", fadeQueue, repeat(1.0f / 60, 80)},
      {"fade, end, queue by 0.05", fadeQueue, repeat(0.05f, 20)},
      {"fade, end, queue round the edges", fadeQueue, {0.1f - ulp, ulp, 0.2f - ulp, ulp, 0.1f - ulp, ulp, 0.2f, 0.3f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AnimationState quiet(Critter()), plain(Critter());
    Skeleton read(Critter()), fresh(Critter());
    r.start(quiet);
    r.start(plain);
    std::vector<AnimationNotice> ignored;
    quiet.Update(0, ignored);  // what the start told
    plain.Update(0, ignored);
    int quietSteps = 0;
    for (size_t i = 0; i < r.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const float dt = r.steps[i];
      std::vector<AnimationNotice> told, want;
      if (quiet.QuietStep(dt, read)) {
        ++quietSteps;
      } else {
        quiet.Update(dt, told);
        quiet.ApplyLater(read);
      }
      plain.Update(dt, want);
      EXPECT_EQ(Describe(told), Describe(want));
      EXPECT_EQ(quiet.CurrentName(0), plain.CurrentName(0));
      const float qt = quiet.CurrentTime(0), pt = plain.CurrentTime(0);
      EXPECT_EQ(std::memcmp(&qt, &pt, sizeof qt), 0) << qt << " vs " << pt;
      if (i % 3 != 0 && i + 1 != r.steps.size()) continue;  // read now and then: unread steps pile up
      plain.Apply(fresh);
      for (size_t b = 0; b < fresh.bones().size(); ++b) {
        EXPECT_EQ(read.bones()[b].rotation, fresh.bones()[b].rotation) << "bone " << b;
        EXPECT_EQ(read.bones()[b].x, fresh.bones()[b].x) << "bone " << b;
        EXPECT_EQ(read.bones()[b].y, fresh.bones()[b].y) << "bone " << b;
      }
      for (size_t k = 0; k < fresh.slots().size(); ++k) {
        EXPECT_EQ(read.slots()[k].attachment, fresh.slots()[k].attachment) << "slot " << k;
        EXPECT_EQ(read.slots()[k].color.a, fresh.slots()[k].color.a) << "slot " << k;
      }
    }
    EXPECT_GT(quietSteps, 0);
  }
}

TEST_F(SkeletonTest, SeveralListenersAndDeadOnesAreDropped) {
  SkeletonAnimation* f = Figure("skeletons/critter.json", "swing");
  Object* a = world().CreateObject("ListenerA");
  Object* b = world().CreateObject("ListenerB");
  auto* ca = a->AddComponent<SkeletonAnimation>();  // any component serves as a subscriber
  auto* cb = b->AddComponent<SkeletonAnimation>();
  int heardA = 0, heardB = 0;
  f->SubscribeEvents(ca, [&](const std::string& name, const std::string&) { heardA += name == "Step"; });
  f->SubscribeEvents(cb, [&](const std::string& name, const std::string&) { heardB += name == "Step"; });
  f->Advance(0.3f);
  EXPECT_EQ(heardA, 1);
  EXPECT_EQ(heardB, 1);
  world().Destroy(b);
  Frames(1);  // b is gone; the figure also advanced a frame
  f->Advance(0.5f);
  EXPECT_EQ(heardA, 2);
  EXPECT_EQ(heardB, 1);
  f->Unsubscribe(ca);
  f->Advance(0.5f);
  EXPECT_EQ(heardA, 2);
}

TEST_F(SkeletonTest, ListenerMaySetTheNextAnimation) {
  SkeletonAnimation* f = Figure();
  f->SetAnimation(0, "blink", false);
  f->Subscribe(f, [f](const AnimationNotice& n) {
    if (n.kind == AnimationNotice::Kind::Complete && n.animation == "blink") f->SetAnimation(0, "touch", false);
  });
  f->Advance(0.5f);
  EXPECT_EQ(f->CurrentAnimation(), "touch");
  // The pose already shows it.
  EXPECT_NEAR(f->skeleton()->bones()[1].rotation, -20.0f, 1e-3f);
}

TEST_F(SkeletonTest, ListenerThatDestroysTheFigureAtOnceIsSafe) {
  SkeletonAnimation* f = Figure("skeletons/critter.json", "swing");
  Object* o = &f->object();
  int heard = 0;
  f->SubscribeEvents(nullptr, [&](const std::string&, const std::string&) {
    ++heard;
    world().DestroyImmediate(o);
  });
  f->SubscribeEvents(nullptr, [&](const std::string&, const std::string&) { ++heard; });
  f->Advance(0.3f);
  EXPECT_EQ(heard, 1);  // the figure was gone before the second listener
  Frames(2);
  EXPECT_EQ(world().Find("Critter"), nullptr);
}

TEST_F(SkeletonTest, UnknownOrEmptyNameKeepsWhatPlaysAndWarns) {
  SkeletonAnimation* f = Figure("skeletons/critter.json", "swing");
  f->Advance(0.25f);
  struct Row {
    const char* name;
    const char* logged;
  };
  const Row rows[] = {{"swing_green", "no animation \"swing_green\""}, {"", "empty animation name"}, {"_green", "_green"}};
  for (const Row& r : rows) {
    LogCapture log;
    EXPECT_FALSE(f->SetAnimation(0, r.name, true));
    EXPECT_FALSE(f->AddAnimation(0, r.name, true, 0));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(log.Contains(r.logged)) << log.Text();
    EXPECT_EQ(f->CurrentAnimation(), "swing");
  }
  f->Advance(0.25f);
  EXPECT_NEAR(f->skeleton()->bones()[1].rotation, 10.0f, 1e-3f);  // carried on undisturbed
  LogCapture log;
  EXPECT_FALSE(f->SetAnimation(99, "swing", true));
  EXPECT_FALSE(f->SetAnimation(-1, "swing", true));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(SkeletonTest, MissingOrBrokenFilesLeaveAnInertFigure) {
  const char* files[] = {"skeletons/nothing-here.json", "skeletons/broken.json", "skeletons/truncated.json", ""};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    LogCapture log;
    SkeletonAnimation* f = Figure(file, "swing");
    Frames(3);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // the file, and the figure left empty: once, not every frame
    EXPECT_FALSE(f->valid());
    EXPECT_FALSE(f->SetAnimation(0, "swing", true));
    f->Advance(1);
    std::vector<SkeletonDrawItem> items;
    f->CollectDrawItems(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(f->skeletonHeight(), 0.0f);
    EXPECT_EQ(f->GetBounds().extents, Vec3{});
    EXPECT_EQ(f->CurrentAnimation(), "");
  }
}

TEST_F(SkeletonTest, ParserRejectsBadDataWithAReason) {
  struct Row {
    const char* json;
    const char* reason;
  };
  const Row rows[] = {
      {"[]", "JSON object"},
      {R"({"bones": []})", "list of bones"},
      {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "two bones"},
      {R"({"bones": [{"name": "a", "x": "far"}]})", "\"x\" must be a number"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", "no bone \"b\""},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})", "no attachment"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"zz": {"rotate": []}}}}})", "no such bone"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"spin": []}}}}})", "unknown timeline"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})", "negative"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"curve": "wobbly"}]}}}}})", "unknown curve"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"events": [{"time": 0, "name": "Nope"}]}}})", "no event"},
      {R"({"bones": [{"name": "a"}], "drawOrder": ["ghost"]})", "no slot"},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_EQ(SkeletonData::Parse(r.json, "test", error), nullptr) << r.json;
    EXPECT_NE(error.find(r.reason), std::string::npos) << r.json << " -> " << error;
  }
  std::string error;
  auto minimal = SkeletonData::Parse(R"({"bones": [{"name": "root"}]})", "test", error);
  ASSERT_NE(minimal, nullptr) << error;
  EXPECT_EQ(minimal->height, 0.0f);
}

TEST_F(SkeletonTest, DrawItemsCarryTheObjectsPlacementAndTint) {
  SkeletonAnimation* f = Figure();
  ASSERT_TRUE(f->Initialize());
  f->object().transform().SetPosition({10, -2, 0});
  f->object().transform().SetLocalScale({2, 2, 1});
  f->color = {1, 0.5f, 1, 1};
  std::vector<SkeletonDrawItem> items;
  f->CollectDrawItems(items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(*items[0].image, "skeletons/critter/tail.svg");  // draw order: tail first
  EXPECT_EQ(*items[3].image, "skeletons/critter/eye_open.svg");
  // The head: its pivot on the left edge, 0.5 right of the head bone at (1, 1), all doubled.
  const SkeletonDrawItem& head = items[2];
  EXPECT_EQ(head.pivot.x, 0.0f);
  EXPECT_NEAR(head.transform.tx, 10 + 2 * 1.5f, 1e-4f);
  EXPECT_NEAR(head.transform.ty, -2 + 2 * 1.0f, 1e-4f);
  EXPECT_NEAR(head.corners[2].x, 10 + 2 * 2.5f, 1e-4f);  // upper right
  EXPECT_NEAR(head.corners[2].y, -2 + 2 * 1.5f, 1e-4f);
  EXPECT_NEAR(head.color.g, 0.5f, 1e-6f);  // tint
  EXPECT_NEAR(head.color.a, 0.5f, 1e-2f);  // slot colour #ffffff80
  Bounds b = f->GetBounds();
  EXPECT_NEAR(b.max().x, 15.0f, 1e-4f);    // the head's right edge
  EXPECT_NEAR(b.min().x, 10 - 2 * 2.0f, 1e-4f);  // the tail's end
  EXPECT_FLOAT_EQ(f->skeletonHeight(), 3.0f);
  // The same pose placed elsewhere (a canvas): only the placement changes.
  std::vector<SkeletonDrawItem> inCanvas;
  f->CollectDrawItems(Affine2D::FromTRS(100, 50, 0, 10, 10), inCanvas);
  EXPECT_NEAR(inCanvas[2].transform.tx, 100 + 10 * 1.5f, 1e-3f);
}

TEST_F(SkeletonTest, FramesAdvanceFiguresMadeFromATemplate) {
  Object* o = world().Instantiate("Critter");
  ASSERT_NE(o, nullptr);
  auto* f = o->GetComponent<SkeletonAnimation>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->sortingOrder, 3);
  EXPECT_EQ(f->CurrentAnimation(), "swing");
  Frames(15);  // a quarter of a second
  EXPECT_NEAR(f->skeleton()->bones()[1].rotation, 5.0f, 0.2f);
  f->timeScale = 0;
  Frames(30);
  EXPECT_NEAR(f->skeleton()->bones()[1].rotation, 5.0f, 0.2f);
  f->timeScale = 2;
  Frames(7);
  EXPECT_GT(f->skeleton()->bones()[1].rotation, 8.0f);
  o->SetActive(false);
  float held = f->skeleton()->bones()[1].rotation;
  Frames(5);
  EXPECT_EQ(f->skeleton()->bones()[1].rotation, held);
}

TEST_F(SkeletonTest, CanvasFigureIsTheSameRuntime) {
  Object* o = world().CreateObject("MenuAnimal");
  auto* g = o->AddComponent<SkeletonGraphic>();
  g->skeletonDataAsset = "skeletons/critter.json";
  EXPECT_TRUE(g->drawsInCanvas());
  EXPECT_EQ(o->GetComponent<SkeletonAnimation>(), g);
  EXPECT_TRUE(g->SetAnimation(0, "swing", true));
  EXPECT_TRUE(g->AddAnimation(0, "blink", false, 0));
  EXPECT_FLOAT_EQ(g->skeletonHeight(), 3.0f);
  Frames(2);
  EXPECT_EQ(g->CurrentAnimation(), "swing");
}

}  // namespace
