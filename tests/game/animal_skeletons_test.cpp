// The animals' skeletons (assets/skeletons/<kind>.json, the savanna herd, the prehistoric one and the
// Australian one):
// every animation the animals' state components play is there, loops loop, variations return to
// the idle pose, eyes and mouths swap where they should, events are ones that have sounds, joints
// stay gentle; and each whole herd drawn through its skeletons in a few poses (kept as pictures
// with ZORAVEL_TEST_PNG_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_data.h"
#include "game/animals/animation.h"
#include "game/sound/skeleton_sound_events.h"
#include "support/render_fixture.h"

using namespace engine;
using zoravel::SkeletonSoundEvents;
using testing_support::RenderTest;
using testing_support::Rgba;

namespace {

const char* const kKinds[] = {"elephant", "crocodile", "zebra", "hippo", "giraffe", "flamingo", "rhino", "lion",
                             // the prehistoric herd
                             "trex", "triceratops", "brontosaurus", "stegosaurus", "mammouth", "spinosaurus",
                             "elasmosaurus", "glyptodon",
                             // the Australian herd
                             "kangaroo", "koala", "platypus", "kiwi", "wombat", "echidna", "lemur", "chamaleon"};

// The Australian herd, in the order of its pictures' places.
const char* const kAustralianKinds[] = {"kangaroo", "koala",   "platypus", "kiwi",
                                        "wombat",   "echidna", "lemur",    "chamaleon"};
// The polar herd.
const char* const kPolarKinds[] = {"polarbear", "penguin", "walrus", "seal",
                                   "reindeer",  "arcticfox", "puffin", "snowyowl"};

// Every kind of every herd.
std::vector<const char*> AllKinds() {
  std::vector<const char*> all(std::begin(kKinds), std::end(kKinds));
  all.insert(all.end(), std::begin(kPolarKinds), std::end(kPolarKinds));
  return all;
}

// What each name must be: looping or played once, and what happens to the eyes and the mouth.
enum class Eyes { Open, BlinksOnce, Closed, PeeksOnce };
struct NameCase {
  const char* name;
  bool loops;
  Eyes eyes;
  bool happyMouth;
  const char* sameCycleAs;  // a variation whose first and last pose are this loop's first pose
  std::vector<std::string> events;
};

const std::vector<NameCase>& Names() {
  static const std::vector<NameCase> names = {
      // Played by the savanna animals' state component.
      {"swing", true, Eyes::Open, false, nullptr, {}},
      {"swing blink", false, Eyes::BlinksOnce, false, "swing", {"Blink"}},
      {"fly", true, Eyes::Open, false, nullptr, {}},
      {"fly blink", false, Eyes::BlinksOnce, false, "fly", {"Blink"}},
      {"happy", true, Eyes::Open, true, nullptr, {"Call", "Step"}},
      {"underwater", true, Eyes::Closed, false, nullptr, {"open_mouth"}},
      // The animation vocabulary's names, for animals driven by the other state machine.
      {"swing_blink", false, Eyes::BlinksOnce, false, "swing", {"Blink"}},
      {"touch", false, Eyes::Open, true, nullptr, {}},
      {"flying", true, Eyes::Open, false, nullptr, {}},
      {"flying_blink", false, Eyes::BlinksOnce, false, "flying", {"Blink"}},
      {"underwater_blink", false, Eyes::PeeksOnce, false, "underwater", {"open_mouth"}},
      {"underwater blink", false, Eyes::PeeksOnce, false, "underwater", {"open_mouth"}},
  };
  return names;
}

class AnimalSkeletons : public testing_support::WorldTest {
 protected:
  AnimalSkeletons() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    SkeletonData::ClearCache();
  }
  static nlohmann::json Rig(const std::string& kind) {
    std::ifstream in(std::string(testing_support::GameAssets()) + "/art/animals/" + kind + "/rig.json");
    return nlohmann::json::parse(in, nullptr, false);
  }
};

// The pose of every keyed value at time t.
std::vector<float> Values(const AnimationData& a, float t) {
  std::vector<float> out;
  for (const auto& tl : a.values) {
    float v[4];
    tl.Evaluate(t, v);
    out.insert(out.end(), v, v + 4);
  }
  return out;
}

// The slot pose of a variation compared with a loop: every value timeline of one, evaluated in
// the other (a missing timeline is the setup pose: 0 for rotate/translate, 1 for scale).
float Keyed(const AnimationData& a, TimelineKind kind, int target, float t, int component) {
  for (const auto& tl : a.values)
    if (tl.kind == kind && tl.target == target) {
      float v[4];
      tl.Evaluate(t, v);
      return v[component];
    }
  return kind == TimelineKind::Scale || kind == TimelineKind::Color ? 1.0f : 0.0f;
}

// A slot's picture at time t (-2 before the first key: the setup picture).
std::string PictureAt(const SkeletonData& d, const AnimationData& a, const char* slotName, float t) {
  int slot = d.FindSlot(slotName);
  int shown = d.slots[static_cast<size_t>(slot)].attachment;
  for (const auto& tl : a.attachments)
    if (tl.slot == slot) {
      int at = tl.Evaluate(t);
      if (at != -2) shown = at;
    }
  return shown >= 0 ? d.slots[static_cast<size_t>(slot)].attachments[static_cast<size_t>(shown)].name : "";
}
std::string EyesAt(const SkeletonData& d, const AnimationData& a, float t) { return PictureAt(d, a, "eyes", t); }
std::string MouthAt(const SkeletonData& d, const AnimationData& a, float t) { return PictureAt(d, a, "mouth", t); }

TEST_F(AnimalSkeletons, EveryKindHasEveryAnimationTheGameAsksForAndEachBehaves) {
  std::set<std::string> soundEvents(SkeletonSoundEvents::kEventNames,
                                    SkeletonSoundEvents::kEventNames + SkeletonSoundEvents::kEventNameCount);
  for (const char* kind : AllKinds()) {
    SCOPED_TRACE(kind);
    auto data = SkeletonData::Load(std::string("skeletons/") + kind + ".json");
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->FindSlot("eyes"), 0);
    ASSERT_GE(data->FindSlot("mouth"), 0);
    EXPECT_EQ(EyesAt(*data, AnimationData{}, 0), "eyes_open");
    EXPECT_EQ(MouthAt(*data, AnimationData{}, 0), "mouth_closed");
    for (const NameCase& c : Names()) {
      SCOPED_TRACE(c.name);
      const AnimationData* a = data->FindAnimation(c.name);
      ASSERT_NE(a, nullptr);
      const float d = a->duration;
      // Long enough to be seen, short enough to come round while the animal is looked at.
      EXPECT_GE(d, 0.4f);
      EXPECT_LE(d, 4.0f);
      if (c.loops) {
        auto first = Values(*a, 0), last = Values(*a, d);
        ASSERT_EQ(first.size(), last.size());
        for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], last[i], 1e-3f) << "value " << i;
        EXPECT_EQ(EyesAt(*data, *a, 0), EyesAt(*data, *a, d));
      }
      if (c.sameCycleAs) {
        // A variation starts and ends on its loop's first pose, so neither change shows a jump.
        const AnimationData* loop = data->FindAnimation(c.sameCycleAs);
        ASSERT_NE(loop, nullptr);
        for (const AnimationData* x : {a, loop})
          for (const auto& tl : x->values)
            for (int k = 0; k < (tl.kind == TimelineKind::Rotate ? 1 : 2); ++k) {
              float start = Keyed(*loop, tl.kind, tl.target, 0, k);
              EXPECT_NEAR(Keyed(*a, tl.kind, tl.target, 0, k), start, 1e-3f);
              EXPECT_NEAR(Keyed(*a, tl.kind, tl.target, d, k), start, 1e-3f);
            }
      }
      // The eyes, sampled finely.
      int closedSamples = 0, openSamples = 0, changes = 0;
      std::string previous = EyesAt(*data, *a, 0);
      for (int i = 0; i <= 400; ++i) {
        std::string e = EyesAt(*data, *a, d * static_cast<float>(i) / 400);
        EXPECT_TRUE(e == "eyes_closed" || e == "eyes_open") << e;
        if (e == "eyes_closed") ++closedSamples;
        if (e == "eyes_open") ++openSamples;
        if (e != previous) ++changes;
        previous = e;
      }
      switch (c.eyes) {
        case Eyes::Open: EXPECT_EQ(closedSamples, 0); break;
        case Eyes::Closed: EXPECT_EQ(openSamples, 0); break;
        case Eyes::BlinksOnce:
          EXPECT_EQ(changes, 2);
          EXPECT_EQ(EyesAt(*data, *a, d), "eyes_open");
          // A blink is quick: well under half a second.
          EXPECT_LT(static_cast<float>(closedSamples) * d / 400, 0.3f);
          break;
        case Eyes::PeeksOnce:
          EXPECT_EQ(changes, 2);
          EXPECT_EQ(EyesAt(*data, *a, d), "eyes_closed");
          break;
      }
      EXPECT_EQ(MouthAt(*data, *a, d * 0.3f), c.happyMouth ? "mouth_happy" : "mouth_closed");
      EXPECT_EQ(MouthAt(*data, *a, d), MouthAt(*data, *a, 0));
      // Events: the expected ones, each of them one that makes a sound or lets bubbles rise.
      std::set<std::string> heard;
      for (const auto& e : a->events) {
        const std::string& name = data->events[static_cast<size_t>(e.event)].name;
        heard.insert(name);
        EXPECT_TRUE(soundEvents.count(name) || name == "open_mouth") << name;
        EXPECT_GE(e.time, 0.0f);
        EXPECT_LE(e.time, d);
      }
      EXPECT_EQ(heard, std::set<std::string>(c.events.begin(), c.events.end()));
      // Gentle joints: parts joined without an outline never turn far enough to show a seam.
      for (const auto& tl : a->values) {
        if (tl.kind != TimelineKind::Rotate) continue;
        for (const auto& k : tl.keys) EXPECT_LE(std::fabs(k.v[0]), 25.0f) << data->bones[static_cast<size_t>(tl.target)].name;
      }
    }
  }
}

TEST_F(AnimalSkeletons, SetupPoseMatchesTheArtsRig) {
  for (const char* kind : AllKinds()) {
    SCOPED_TRACE(kind);
    auto rig = Rig(kind);
    ASSERT_TRUE(rig.is_object());
    auto data = SkeletonData::Load(std::string("skeletons/") + kind + ".json");
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->height, rig["fullSize"][1].get<float>(), 1e-3f);
    Skeleton sk(data);
    sk.SetToSetupPose();
    sk.UpdateWorldTransform();
    // The eyes bone is where the rig puts the eyes (the point the under-water test follows).
    const Affine2D* eyes = sk.FindBoneWorld("eyes");
    ASSERT_NE(eyes, nullptr);
    EXPECT_NEAR(eyes->tx, rig["eyes"][0].get<float>(), 2e-3f);
    EXPECT_NEAR(eyes->ty, rig["eyes"][1].get<float>(), 2e-3f);
    // Every part's pivot sits at its rig position, drawn in the rig's order.
    std::vector<SkeletonDrawItem> items;
    sk.CollectDrawItems(Affine2D{}, Color::white(), items);
    std::vector<std::string> drawn;
    for (const auto& it : items) drawn.push_back(*it.image);
    std::vector<std::string> expected;
    std::vector<std::pair<int, nlohmann::json>> visible;
    for (const auto& p : rig["parts"])
      if (p["visible"].get<bool>()) visible.push_back({p["order"].get<int>(), p});
    std::sort(visible.begin(), visible.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [order, p] : visible) {
      expected.push_back(std::string("art/animals/") + kind + "/" + p["file"].get<std::string>());
      for (const auto& it : items)
        if (*it.image == expected.back()) {
          EXPECT_NEAR(it.transform.tx, p["position"][0].get<float>(), 2e-3f) << expected.back();
          EXPECT_NEAR(it.transform.ty, p["position"][1].get<float>(), 2e-3f) << expected.back();
        }
    }
    EXPECT_EQ(drawn, expected);
  }
}

// The chameleon takes the colours its rig lists: every name of the animation table has a variant in
// each of them that moves as the plain one does and shows the coloured pictures; the plain names
// show its own.
TEST_F(AnimalSkeletons, TheChameleonHasEveryAnimationInEveryColour) {
  auto rig = Rig("chamaleon");
  ASSERT_TRUE(rig.is_object());
  ASSERT_TRUE(rig.contains("colors"));
  std::vector<std::string> colors = rig["colors"].get<std::vector<std::string>>();
  // The colour a colour giver hands out when the scene sets none.
  EXPECT_NE(std::find(colors.begin(), colors.end(), "green"), colors.end());
  EXPECT_GE(colors.size(), 4u);
  auto data = SkeletonData::Load("skeletons/chamaleon.json");
  ASSERT_NE(data, nullptr);
  std::vector<std::pair<std::string, nlohmann::json>> coloured;  // slot name, its part's colour files
  for (const auto& p : rig["parts"])
    if (p.contains("colors")) coloured.push_back({p["name"].get<std::string>(), p["colors"]});
  ASSERT_FALSE(coloured.empty());
  const std::string folder = "art/animals/chamaleon/";
  zoravel::Animations plain;
  for (int v = 1; v <= 8; ++v) {
    const auto animation = static_cast<zoravel::Animation>(v);
    const AnimationData* own = data->FindAnimation(plain.animationName(animation));
    ASSERT_NE(own, nullptr) << plain.animationName(animation);
    for (const auto& [slot, files] : coloured) {
      EXPECT_EQ(PictureAt(*data, *own, slot.c_str(), 0), slot);
      EXPECT_EQ(PictureAt(*data, *own, slot.c_str(), own->duration), slot);
    }
    for (const std::string& color : colors) {
      zoravel::Animations table;
      table.modifier = color;
      const std::string name = table.animationName(animation);
      SCOPED_TRACE(name);
      const AnimationData* a = data->FindAnimation(name);
      ASSERT_NE(a, nullptr);
      EXPECT_FLOAT_EQ(a->duration, own->duration);
      for (const auto& [slot, files] : coloured) {
        ASSERT_TRUE(files.contains(color)) << slot;
        int s = data->FindSlot(slot.c_str());
        ASSERT_GE(s, 0) << slot;
        for (float share : {0.0f, 0.5f, 1.0f}) {
          std::string shown = PictureAt(*data, *a, slot.c_str(), a->duration * share);
          EXPECT_EQ(shown, slot + "_" + color);
          for (const auto& at : data->slots[static_cast<size_t>(s)].attachments) {
            if (at.name == shown) {
              EXPECT_EQ(at.image, folder + files[color].get<std::string>());
            }
          }
        }
      }
      // The same motion, blinks, mouth and events as its own animation.
      for (int i = 0; i <= 40; ++i) {
        float t = a->duration * static_cast<float>(i) / 40;
        auto x = Values(*a, t), y = Values(*own, t);
        ASSERT_EQ(x.size(), y.size());
        for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], y[j], 1e-4f);
        EXPECT_EQ(EyesAt(*data, *a, t), EyesAt(*data, *own, t));
        EXPECT_EQ(MouthAt(*data, *a, t), MouthAt(*data, *own, t));
      }
      ASSERT_EQ(a->events.size(), own->events.size());
      for (size_t j = 0; j < a->events.size(); ++j) {
        EXPECT_EQ(a->events[j].event, own->events[j].event);
        EXPECT_FLOAT_EQ(a->events[j].time, own->events[j].time);
      }
    }
  }
}

// The size an SVG file says it has, or (0, 0).
std::pair<int, int> SvgSize(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string t = text.str();
  if (!std::regex_search(t, m, std::regex("width=\"([0-9]+)\" height=\"([0-9]+)\""))) return {0, 0};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

TEST_F(AnimalSkeletons, EachRigsPicturesAreThereAtTheirSizesAndItsColliderStandsFlat) {
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    auto rig = Rig(kind);
    ASSERT_TRUE(rig.is_object());
    const std::string folder = std::string(testing_support::GameAssets()) + "/art/animals/" + kind + "/";
    auto full = SvgSize(folder + rig["full"].get<std::string>());
    EXPECT_NEAR(full.first, rig["fullSize"][0].get<float>() * 100, 0.5f);
    EXPECT_NEAR(full.second, rig["fullSize"][1].get<float>() * 100, 0.5f);
    // Big enough for a finger to grab.
    EXPECT_GE(rig["fullSize"][0].get<float>(), 1.6f);
    for (const auto& p : rig["parts"]) {
      auto size = SvgSize(folder + p["file"].get<std::string>());
      EXPECT_EQ(size.first, p["size"][0].get<int>()) << p["file"];
      EXPECT_EQ(size.second, p["size"][1].get<int>()) << p["file"];
      // A part drawn in several colours has the same picture size in each.
      if (p.contains("colors"))
        for (const auto& [color, file] : p["colors"].items()) {
          EXPECT_EQ(SvgSize(folder + file.get<std::string>()), size) << file;
        }
    }
    // A convex collider of at most eight points, counter-clockwise, on a flat bottom edge.
    const auto& c = rig["collider"];
    ASSERT_GE(c.size(), 3u);
    EXPECT_LE(c.size(), 8u);
    const size_t n = c.size();
    float lowest = 1e9f;
    for (const auto& q : c) lowest = std::min(lowest, q[1].get<float>());
    int onBottom = 0;
    for (size_t i = 0; i < n; ++i) {
      Vec2 a{c[i][0].get<float>(), c[i][1].get<float>()};
      Vec2 b{c[(i + 1) % n][0].get<float>(), c[(i + 1) % n][1].get<float>()};
      Vec2 d{c[(i + 2) % n][0].get<float>(), c[(i + 2) % n][1].get<float>()};
      EXPECT_GT((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x), 0.0f) << "corner " << (i + 1) % n;
      if (std::fabs(a.y - lowest) < 1e-3f) ++onBottom;
    }
    EXPECT_GE(onBottom, 2);
  }
}

// The herd on a light sky, two rows of four, each drawn through its skeleton.
class HerdPictures : public RenderTest {
 protected:
  HerdPictures() : RenderTest(testing_support::FixtureAssets(), 1280, 720) {}
  void SetUp() override {
    RenderTest::SetUp();
    SkeletonData::ClearCache();
    ASSERT_TRUE(world().LoadSceneNow("SavannaHerd"));
    for (SkeletonAnimation* f : world().FindObjectsOfType<SkeletonAnimation>()) herd.push_back(f);
    ASSERT_EQ(herd.size(), 8u);
  }
  // Every animal `seconds` into `animation`, held there and drawn.
  Bitmap Pose(const std::string& animation, float seconds) {
    for (SkeletonAnimation* f : herd) {
      EXPECT_TRUE(f->SetAnimation(0, animation, true)) << f->object().name << " " << animation;
      f->timeScale = 1;
      f->Advance(seconds);
      f->timeScale = 0;
    }
    Frames(1);
    Bitmap img = Frame();
    std::string file = animation;
    for (char& ch : file)
      if (ch == ' ') ch = '_';
    Keep(img, pictures + file);
    return img;
  }
  static Rgba At(const Bitmap& img, Vec2 w) {
    Vec3 s = Camera::main()->WorldToScreenPoint({w.x, w.y, 0});
    return PixelAt(img, static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
  }
  // The centre of a figure's picture, or nothing.
  static bool Centre(const SkeletonAnimation& f, const std::string& file, Vec2& out) {
    std::vector<SkeletonDrawItem> items;
    f.CollectDrawItems(items);
    for (const auto& it : items)
      if (it.image->size() >= file.size() && it.image->compare(it.image->size() - file.size(), file.size(), file) == 0) {
        out = it.transform.Apply({it.width * (0.5f - it.pivot.x), it.height * (0.5f - it.pivot.y)});
        return true;
      }
    return false;
  }
  // Every pose, and a blink that changes the eyes of every animal.
  void DrawsInItsPosesAndBlinks();
  std::vector<SkeletonAnimation*> herd;
  std::string pictures = "herd_";
};

// The prehistoric herd in the same places: the savanna figures put away, one new figure in each place.
class PrehistoricHerdPictures : public HerdPictures {
 protected:
  void SetUp() override {
    HerdPictures::SetUp();
    if (HasFatalFailure()) return;
    const char* const kinds[] = {"trex", "triceratops", "brontosaurus", "stegosaurus",
                                 "mammouth", "spinosaurus", "elasmosaurus", "glyptodon"};
    std::vector<SkeletonAnimation*> prehistoric;
    for (size_t i = 0; i < herd.size(); ++i) {
      Object* place = &herd[i]->object();
      Object* o = world().CreateObject(kinds[i]);
      o->transform().SetPosition(place->transform().position());
      auto* f = o->AddComponent<SkeletonAnimation>();
      f->skeletonDataAsset = std::string("skeletons/savanna/") + kinds[i] + ".json";
      f->animationName = "swing";
      f->timeScale = 0;
      f->sortingOrder = 1;
      prehistoric.push_back(f);
      place->SetActive(false);
    }
    herd = prehistoric;
    pictures = "prehistoric_herd_";
  }
};

// The polar herd in the same places: the savanna figures put away, one polar figure in each place.
class PolarHerdPictures : public HerdPictures {
 protected:
  void SetUp() override {
    HerdPictures::SetUp();
    if (HasFatalFailure()) return;
    std::vector<SkeletonAnimation*> polar;
    for (size_t i = 0; i < herd.size(); ++i) {
      Object* place = &herd[i]->object();
      if (i < std::size(kPolarKinds)) {
        Object* o = world().CreateObject(kPolarKinds[i]);
        o->transform().SetPosition(place->transform().position());
        auto* f = o->AddComponent<SkeletonAnimation>();
        f->skeletonDataAsset = std::string("skeletons/savanna/") + kPolarKinds[i] + ".json";
        f->animationName = "swing";
        f->timeScale = 0;
        f->sortingOrder = 1;
        polar.push_back(f);
      }
      place->SetActive(false);
    }
    herd = polar;
    pictures = "polar_herd_";
  }
};

// The Australian herd in the same places, as many as it has.
class AustralianHerdPictures : public HerdPictures {
 protected:
  void SetUp() override {
    HerdPictures::SetUp();
    if (HasFatalFailure()) return;
    std::vector<SkeletonAnimation*> australian;
    size_t i = 0;
    for (const char* kind : kAustralianKinds) {
      Object* place = &herd[i++]->object();
      Object* o = world().CreateObject(kind);
      o->transform().SetPosition(place->transform().position());
      auto* f = o->AddComponent<SkeletonAnimation>();
      f->skeletonDataAsset = std::string("skeletons/savanna/") + kind + ".json";
      f->animationName = "swing";
      f->timeScale = 0;
      f->sortingOrder = 1;
      australian.push_back(f);
    }
    for (SkeletonAnimation* f : herd) f->object().SetActive(false);
    herd = australian;
    pictures = "australian_herd_";
  }
};

bool IsSky(Rgba p) { return std::abs(p.r - 0xbf) < 6 && std::abs(p.g - 0xe3) < 6 && std::abs(p.b - 0xf5) < 6; }

TEST_F(HerdPictures, TheHerdDrawsInItsPosesAndBlinks) { DrawsInItsPosesAndBlinks(); }

TEST_F(PrehistoricHerdPictures, TheHerdDrawsInItsPosesAndBlinks) { DrawsInItsPosesAndBlinks(); }

TEST_F(PolarHerdPictures, TheHerdDrawsInItsPosesAndBlinks) { DrawsInItsPosesAndBlinks(); }

TEST_F(AustralianHerdPictures, TheHerdDrawsInItsPosesAndBlinks) { DrawsInItsPosesAndBlinks(); }

// The chameleon drawn in its own colour and in each colour of its rig: its body shows each of them,
// and no two alike.
TEST_F(AustralianHerdPictures, TheChameleonDrawsInEachOfItsColours) {
  std::ifstream in(std::string(testing_support::GameAssets()) + "/art/animals/chamaleon/rig.json");
  auto rig = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(rig.is_object());
  SkeletonAnimation* chameleon = nullptr;
  for (SkeletonAnimation* f : herd)
    if (f->object().name == "chamaleon") chameleon = f;
  ASSERT_NE(chameleon, nullptr);
  std::vector<std::string> names = {"swing"};
  for (const auto& c : rig["colors"]) names.push_back("swing_" + c.get<std::string>());
  std::vector<Rgba> bodies;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(chameleon->SetAnimation(0, name, true));
    chameleon->timeScale = 1;
    chameleon->Advance(0.6f);
    chameleon->timeScale = 0;
    Frames(1);
    Bitmap img = Frame();
    Keep(img, "chameleon_" + name);
    Vec2 body;
    ASSERT_TRUE(Centre(*chameleon, "/body" + (name == "swing" ? std::string() : name.substr(5)) + ".svg", body));
    bodies.push_back(At(img, body));
    EXPECT_FALSE(IsSky(bodies.back()));
  }
  for (size_t i = 0; i < bodies.size(); ++i)
    for (size_t j = i + 1; j < bodies.size(); ++j) {
      const Rgba a = bodies[i], b = bodies[j];
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60) << names[i] << " and " << names[j];
    }
}

void HerdPictures::DrawsInItsPosesAndBlinks() {
  const std::pair<const char*, float> poses[] = {
      {"swing", 0.6f}, {"happy", 0.3f}, {"fly", 0.25f}, {"underwater", 0.75f}};
  for (const auto& [name, t] : poses) {
    SCOPED_TRACE(name);
    Bitmap img = Pose(name, t);
    for (SkeletonAnimation* f : herd) {
      SCOPED_TRACE(f->object().name);
      Vec2 body;
      ASSERT_TRUE(Centre(*f, "/body.svg", body));
      EXPECT_FALSE(IsSky(At(img, body)));
    }
  }
  // Open eyes, then the same animals mid-blink: the eyes' box changes on every one of them.
  Bitmap open = Pose("swing", 1.1f);
  std::vector<std::pair<Vec2, Vec2>> boxes;  // screen corners of each eyes_open picture
  for (SkeletonAnimation* f : herd) {
    std::vector<SkeletonDrawItem> items;
    f->CollectDrawItems(items);
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& it : items)
      if (it.image->find("/eyes_open.svg") != std::string::npos)
        for (Vec2 c : it.corners) {
          Vec3 px = Camera::main()->WorldToScreenPoint({c.x, c.y, 0});
          lo = {std::min(lo.x, px.x), std::min(lo.y, px.y)};
          hi = {std::max(hi.x, px.x), std::max(hi.y, px.y)};
        }
    ASSERT_LT(lo.x, hi.x) << f->object().name;
    boxes.push_back({lo, hi});
  }
  Bitmap blink = Pose("swing blink", 1.1f);
  for (size_t i = 0; i < herd.size(); ++i) {
    SCOPED_TRACE(herd[i]->object().name);
    Vec2 e;
    EXPECT_TRUE(Centre(*herd[i], "/eyes_closed.svg", e));
    EXPECT_FALSE(Centre(*herd[i], "/eyes_open.svg", e));
    // The same pose as the plain cycle at that time, so only the eyes differ, and they do.
    int changed = 0, all = 0;
    for (int y = static_cast<int>(boxes[i].first.y); y < static_cast<int>(boxes[i].second.y); ++y)
      for (int x = static_cast<int>(boxes[i].first.x); x < static_cast<int>(boxes[i].second.x); ++x) {
        Rgba a = PixelAt(open, x, y), b = PixelAt(blink, x, y);
        ++all;
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++changed;
      }
    EXPECT_GT(changed, all / 5) << changed << " of " << all;
  }
}

}  // namespace
