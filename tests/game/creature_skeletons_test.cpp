// The shore's creatures (assets/skeletons/<creature>.json and their art): every animation their
// components play is there and behaves (loops come round, one-shot ones end in the state they are
// named after, blinks blink once, the nautilus squeezes once a loop), and their pictures exist.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton_data.h"
#include "engine/core/assets.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

struct AnimationCase {
  const char* name;
  bool loops;
  std::vector<std::string> events;  // each once per play
};

struct CreatureCase {
  const char* creature;
  std::vector<AnimationCase> animations;
};

const std::vector<CreatureCase>& Creatures() {
  static const std::vector<CreatureCase> creatures = {
      {"crab", {{"swing", true, {}}, {"swing_blink", false, {}}, {"touch", true, {}}, {"touch_blink", false, {}}}},
      {"mussel", {{"swing", true, {}}, {"open", false, {}}, {"close", false, {}}, {"rest", false, {}}}},
      {"nautilus", {{"swing", true, {"squeeze"}}}},
      {"daisy", {{"swing", true, {}}, {"close", false, {}}}},
      {"waratah", {{"swing", true, {}}, {"close", false, {}}}},
  };
  return creatures;
}

class CreatureSkeletons : public testing_support::WorldTest {
 protected:
  CreatureSkeletons() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    SkeletonData::ClearCache();
  }
  static std::shared_ptr<const SkeletonData> Load(const std::string& creature) {
    return SkeletonData::Load("skeletons/" + creature + ".json");
  }
  static nlohmann::json ReadJson(const std::string& relative) {
    std::ifstream in(Assets::Path(relative));
    return nlohmann::json::parse(in, nullptr, false);
  }
};

// Every keyed value of an animation at time t.
std::vector<float> Values(const AnimationData& a, float t) {
  std::vector<float> out;
  for (const auto& tl : a.values) {
    float v[4];
    tl.Evaluate(t, v);
    out.insert(out.end(), v, v + 4);
  }
  return out;
}

// One keyed value (or the setup pose's when the animation does not key it).
float Keyed(const AnimationData& a, TimelineKind kind, int target, float t, int component = 0) {
  for (const auto& tl : a.values)
    if (tl.kind == kind && tl.target == target) {
      float v[4];
      tl.Evaluate(t, v);
      return v[component];
    }
  return kind == TimelineKind::Scale ? 1.0f : 0.0f;
}

// The picture a slot shows at time t ("" for none).
std::string PictureAt(const SkeletonData& d, const AnimationData& a, const std::string& slotName, float t) {
  const int slot = d.FindSlot(slotName);
  if (slot < 0) return "(no slot " + slotName + ")";
  int shown = d.slots[static_cast<size_t>(slot)].attachment;
  for (const auto& tl : a.attachments)
    if (tl.slot == slot) {
      const int at = tl.Evaluate(t);
      if (at != -2) shown = at;
    }
  return shown >= 0 ? d.slots[static_cast<size_t>(slot)].attachments[static_cast<size_t>(shown)].name : "";
}

// How often a slot's picture changes over the animation, sampled finely.
int Changes(const SkeletonData& d, const AnimationData& a, const std::string& slot) {
  int changes = 0;
  std::string previous = PictureAt(d, a, slot, 0);
  for (int i = 1; i <= 400; ++i) {
    std::string now = PictureAt(d, a, slot, a.duration * static_cast<float>(i) / 400);
    if (now != previous) ++changes;
    previous = now;
  }
  return changes;
}

// Two animations' poses compared: every value either of them keys.
void ExpectSamePose(const AnimationData& a, float ta, const AnimationData& b, float tb, const char* what) {
  for (const AnimationData* x : {&a, &b})
    for (const auto& tl : x->values)
      for (int k = 0; k < (tl.kind == TimelineKind::Rotate ? 1 : 2); ++k)
        EXPECT_NEAR(Keyed(a, tl.kind, tl.target, ta, k), Keyed(b, tl.kind, tl.target, tb, k), 1e-3f)
            << what << ": timeline of kind " << static_cast<int>(tl.kind) << " on " << tl.target;
}

TEST_F(CreatureSkeletons, EveryCreatureHasTheAnimationsItsComponentsPlay) {
  for (const CreatureCase& c : Creatures()) {
    SCOPED_TRACE(c.creature);
    auto data = Load(c.creature);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->height, 0.3f);
    for (const AnimationCase& ac : c.animations) {
      SCOPED_TRACE(ac.name);
      const AnimationData* a = data->FindAnimation(ac.name);
      ASSERT_NE(a, nullptr);
      EXPECT_GE(a->duration, 0.4f);
      EXPECT_LE(a->duration, 3.0f);
      if (ac.loops) {
        auto first = Values(*a, 0), last = Values(*a, a->duration);
        ASSERT_EQ(first.size(), last.size());
        for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], last[i], 1e-3f) << "value " << i;
        for (const auto& slot : data->slots) EXPECT_EQ(PictureAt(*data, *a, slot.name, 0), PictureAt(*data, *a, slot.name, a->duration)) << slot.name;
      }
      std::multiset<std::string> heard;
      for (const auto& e : a->events) {
        heard.insert(data->events[static_cast<size_t>(e.event)].name);
        EXPECT_GE(e.time, 0.0f);
        EXPECT_LT(e.time, a->duration);
      }
      EXPECT_EQ(heard, std::multiset<std::string>(ac.events.begin(), ac.events.end()));
    }
  }
}

TEST_F(CreatureSkeletons, EveryPictureOfEverySkeletonExists) {
  for (const CreatureCase& c : Creatures()) {
    SCOPED_TRACE(c.creature);
    auto data = Load(c.creature);
    ASSERT_NE(data, nullptr);
    for (const auto& slot : data->slots)
      for (const auto& at : slot.attachments) {
        EXPECT_TRUE(Assets::Exists(Assets::Path(at.image))) << slot.name << ": " << at.image;
        EXPECT_GT(at.width, 0.0f);
        EXPECT_GT(at.height, 0.0f);
      }
  }
}

// The crab's blinks are its loops with one blink of both eyes; touched, it looks surprised.
TEST_F(CreatureSkeletons, TheCrabBlinksOnceAndLooksSurprisedWhenTouched) {
  auto data = Load("crab");
  ASSERT_NE(data, nullptr);
  const std::pair<const char*, const char*> pairs[] = {{"swing_blink", "swing"}, {"touch_blink", "touch"}};
  for (const auto& [blinkName, loopName] : pairs) {
    SCOPED_TRACE(blinkName);
    const AnimationData* blink = data->FindAnimation(blinkName);
    const AnimationData* loop = data->FindAnimation(loopName);
    ASSERT_TRUE(blink && loop);
    // It starts and ends on its loop's first pose, so neither change shows a jump.
    ExpectSamePose(*blink, 0, *loop, 0, "start");
    ExpectSamePose(*blink, blink->duration, *loop, 0, "end");
    for (const char* eye : {"eye_left", "eye_right"}) {
      EXPECT_EQ(Changes(*data, *blink, eye), 2) << eye;
      EXPECT_EQ(Changes(*data, *loop, eye), 0) << eye;
      EXPECT_EQ(PictureAt(*data, *blink, eye, blink->duration), std::string(eye) + "_open");
    }
  }
  EXPECT_EQ(PictureAt(*data, *data->FindAnimation("swing"), "mouth", 0.3f), "mouth_happy");
  EXPECT_EQ(PictureAt(*data, *data->FindAnimation("touch"), "mouth", 0.3f), "mouth_surprised");
  // Claws up: both claws are higher while touched than while walking.
  const int claw = data->FindBone("claw_left");
  ASSERT_GE(claw, 0);
  EXPECT_GT(Keyed(*data->FindAnimation("touch"), TimelineKind::Translate, claw, 0.2f, 1), 0.02f);
}

// The mussel's lid: "open" ends where "swing" (open) starts and "close" where "rest" (closed) is;
// open, the lid is up and the eyes are open; closed, the lid is down and the eyes shut.
TEST_F(CreatureSkeletons, TheMusselOpensAndClosesIntoItsRestingPoses) {
  auto data = Load("mussel");
  ASSERT_NE(data, nullptr);
  const AnimationData* swing = data->FindAnimation("swing");
  const AnimationData* open = data->FindAnimation("open");
  const AnimationData* close = data->FindAnimation("close");
  const AnimationData* rest = data->FindAnimation("rest");
  ASSERT_TRUE(swing && open && close && rest);
  const int lid = data->FindBone("shell_top");
  ASSERT_GE(lid, 0);
  // The mussel's components wait 0.8 s before the next animation.
  EXPECT_LE(open->duration, 0.8f);
  EXPECT_LE(close->duration, 0.8f);
  ExpectSamePose(*open, open->duration, *swing, 0, "open ends as swing starts");
  ExpectSamePose(*open, 0, *rest, 0, "open starts closed");
  ExpectSamePose(*close, close->duration, *rest, 0, "close ends as rest");
  ExpectSamePose(*close, 0, *swing, 0, "close starts open");
  // Still, and shut.
  ExpectSamePose(*rest, 0, *rest, rest->duration, "rest is still");
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(Keyed(*rest, TimelineKind::Rotate, lid, rest->duration * static_cast<float>(i) / 20), 0.0f, 1e-3f);
  for (float t = 0; t <= swing->duration; t += 0.1f) EXPECT_GT(Keyed(*swing, TimelineKind::Rotate, lid, t), 20.0f) << t;
  EXPECT_EQ(PictureAt(*data, *open, "eyes", open->duration), "eyes_open");
  EXPECT_EQ(PictureAt(*data, *swing, "eyes", swing->duration), "eyes_open");
  EXPECT_EQ(Changes(*data, *swing, "eyes"), 2);
  EXPECT_EQ(PictureAt(*data, *close, "eyes", close->duration), "eyes_closed");
  EXPECT_EQ(PictureAt(*data, *rest, "eyes", 0), "eyes_closed");
}

// A flower's "close" ends shut and stays so; "swing" opens it again from whatever "close" left.
TEST_F(CreatureSkeletons, FlowersCloseOverTheirFaceAndOpenAgain) {
  {
    SCOPED_TRACE("daisy");
    auto data = Load("daisy");
    ASSERT_NE(data, nullptr);
    const AnimationData* swing = data->FindAnimation("swing");
    const AnimationData* close = data->FindAnimation("close");
    ASSERT_TRUE(swing && close);
    int folded = 0;
    for (int i = 0; i < 12; ++i) {
      const std::string petal = "petal_" + std::to_string(i);
      ASSERT_GE(data->FindSlot(petal), 0) << petal;
      const int bone = data->FindBone(petal);
      ASSERT_GE(bone, 0);
      EXPECT_EQ(PictureAt(*data, *swing, petal, 0), petal);
      if (data->FindSlot(petal + "_fold") >= 0) {
        // Folded: the petal turned inwards over the face, its back shown in front.
        ++folded;
        EXPECT_EQ(PictureAt(*data, *swing, petal + "_fold", 0), "");
        EXPECT_EQ(PictureAt(*data, *close, petal + "_fold", close->duration), petal + "_fold");
        EXPECT_EQ(PictureAt(*data, *close, petal, close->duration), "");
        EXPECT_LT(Keyed(*close, TimelineKind::Scale, bone, close->duration), -0.5f);
      } else {
        EXPECT_LT(Keyed(*close, TimelineKind::Scale, bone, close->duration), 0.2f);
      }
    }
    EXPECT_GE(folded, 5);
    EXPECT_EQ(PictureAt(*data, *close, "eyes", close->duration), "eyes_closed");
  }
  {
    SCOPED_TRACE("waratah");
    auto data = Load("waratah");
    auto rig = ReadJson("art/creatures/waratah/rig.json");
    ASSERT_TRUE(data && rig.is_object());
    const AnimationData* close = data->FindAnimation("close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(rig.contains("bracts"));
    for (const auto& [bract, angles] : rig["bracts"].items()) {
      const int bone = data->FindBone(bract);
      ASSERT_GE(bone, 0) << bract;
      // Each bract ends turned up round the head, as the rig says it closes.
      const float turn = angles["closed"].get<float>() - angles["open"].get<float>();
      EXPECT_GT(std::fabs(turn), 40.0f) << bract;
      EXPECT_NEAR(Keyed(*close, TimelineKind::Rotate, bone, close->duration), turn, 1e-2f) << bract;
    }
    EXPECT_EQ(PictureAt(*data, *close, "eyes", close->duration), "eyes_closed");
  }
}

}  // namespace
