// The sea in the world: its segments and triggers, splash sounds, self-made waves, the director
// that keeps it under the camera, and bodies splashing into its triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/sound/water_sound_definition.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/project.h"
#include "game/world/generate_wave_script.h"
#include "game/world/water.h"
#include "game/world/water_detector.h"
#include "game/world/water_director.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::Water;
using zoravel::WaterDirector;

namespace {

// Records how much the sea was pushed in each physics step: the sum of its node velocities right
// after the step, less the sum the sea's own update left (it is made before the sea, so it
// updates first); and node by node, the first push it saw.
class NodeSpy : public Component {
 public:
  Handle<Water> water;
  std::vector<float> seen;
  std::vector<float> firstPush;  // per node; empty until a step pushed the sea
  std::vector<float> last;
  void Update() override {
    Water* w = water.get();
    if (!w || !w->created()) return;
    const auto& v = w->surface.velocities;
    if (last.size() != v.size()) last.assign(v.size(), 0.0f);
    float sum = 0;
    std::vector<float> delta(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      delta[i] = v[i] - last[i];
      sum += delta[i];
    }
    seen.push_back(sum);
    if (firstPush.empty() && std::fabs(sum) > 1e-6f) firstPush = delta;
  }
  void LateUpdate() override {
    Water* w = water.get();
    if (!w || !w->created()) return;
    last = w->surface.velocities;
  }
  void Clear() {
    seen.clear();
    firstPush.clear();
  }
  // The first push the node got (0 if none).
  float FirstPushOn(int node) const {
    return node >= 0 && static_cast<size_t>(node) < firstPush.size() ? firstPush[static_cast<size_t>(node)] : 0.0f;
  }
};
ZV_COMPONENT(NodeSpy) {}

class WaterTest : public testing_support::WorldTest {
 protected:
  static Water* MakeWater(float left = -5, float width = 10) {
    Object* o = world().CreateObject("Sea");
    auto* w = o->AddComponent<Water>();
    w->watermesh.name = "WaterSegment";
    w->splashSounds = {"tone_a.wav", "tone_b.wav"};
    w->exitSounds = {"tone_c.wav"};
    w->sortingLayerName = "Front";
    w->sortingOrder = 7;
    if (width > 0) w->SpawnWater(left, width, -3, -20);
    return w;
  }
  static int Count(const std::string& name) {
    int n = 0;
    for (auto& o : world().objects())
      if (o && !o->destroyed() && o->name == name) ++n;
    return n;
  }
  // A body without gravity with a box of `size` centred at `at`, moving at `velocity`.
  static Rigidbody2D* Body(Vec2 at, Vec2 size, float mass, Vec2 velocity) {
    Object* o = world().CreateObject("Body");
    o->transform().SetPosition({at.x, at.y, 0});
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->mass = mass;
    rb->gravityScale = 0;
    o->AddComponent<BoxCollider2D>()->size = size;
    rb->SetVelocity(velocity);
    return rb;
  }
  // The sea's push in the first physics step that pushed it (0 if none did).
  static float FirstPush(const NodeSpy& spy) {
    for (float v : spy.seen)
      if (std::fabs(v) > 1e-6f) return v;
    return 0;
  }
};

TEST_F(WaterTest, SegmentsAreBuiltForEveryNodePairAndTriggersForTheStrip) {
  struct Case {
    float width;
    int segments;
  };
  for (Case c : {Case{20.5f, 100}, Case{21.5f, 110}, Case{10, 50}, Case{0.4f, 0}}) {
    world().Reset();
    Water* w = MakeWater(-5, c.width);
    SCOPED_TRACE(c.width);
    EXPECT_EQ(static_cast<int>(w->meshobjects.size()), c.segments);
    EXPECT_EQ(w->transform().childCount(), c.segments + static_cast<int>(w->colliders.size()));
    EXPECT_EQ(w->created(), c.segments > 0);
    if (c.segments == 0) {
      EXPECT_TRUE(w->colliders.empty());
      continue;
    }
    EXPECT_EQ(w->surface.nodeCount(), c.segments + 1);
    // The physics sees a few triggers, children of the sea named "Trigger", side by side over
    // the whole strip; what each segment's splash box catches is tested with bodies below.
    ASSERT_FALSE(w->colliders.empty());
    EXPECT_LT(static_cast<int>(w->colliders.size()), c.segments);
    float reach = w->surface.xpositions.front();
    for (auto& h : w->colliders) {
      Object* trig = h.get();
      ASSERT_NE(trig, nullptr);
      EXPECT_EQ(trig->name, "Trigger");
      EXPECT_EQ(trig->transform().parent(), &w->transform());
      auto* box = trig->GetComponent<BoxCollider2D>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isTrigger);
      EXPECT_NE(trig->GetComponent<zoravel::WaterDetector>(), nullptr);
      const Bounds b = box->bounds();
      EXPECT_NEAR(b.center.x - b.extents.x, reach, 1e-3f);
      reach = b.center.x + b.extents.x;
    }
    EXPECT_NEAR(reach, w->surface.xpositions.back(), 1e-3f);
    auto* mesh = w->meshes[3].get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->sortingLayerName, "Front");
    EXPECT_EQ(mesh->sortingOrder, 7);
    EXPECT_EQ(mesh->sprite, "art/sea_body.svg");  // from the segment template
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 3, 3, 2, 0}));
    for (const Color& col : mesh->colors) EXPECT_EQ(col, Color::white());
    auto* line = w->waterLine.get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), c.segments + 1);
    EXPECT_EQ(line->renderQueue, 1000);
    EXPECT_FLOAT_EQ(line->startWidth, 0.1f);
  }
}

TEST_F(WaterTest, SegmentsFollowTheNodes) {
  Water* w = MakeWater();
  w->surface.ypositions[10] = -2.6f;
  w->surface.ypositions[11] = -2.8f;
  Frames(1);
  const auto& x = w->surface.xpositions;
  const auto& y = w->surface.ypositions;
  auto* mesh = w->meshes[10].get();
  ASSERT_EQ(mesh->vertices.size(), 4u);
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, x[10]);
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, y[10]);
  // The right edge is the next segment's left edge (the software renderer alone gets a hair of
  // overlap, tested where the sea is drawn).
  EXPECT_FLOAT_EQ(mesh->vertices[1].x, x[11]);
  EXPECT_FLOAT_EQ(mesh->vertices[3].x, x[11]);
  EXPECT_FLOAT_EQ(w->meshes[11]->vertices[0].x, x[11]);
  EXPECT_FLOAT_EQ(mesh->vertices[2].x, x[10]);
  EXPECT_FLOAT_EQ(mesh->vertices[1].y, y[11]);
  EXPECT_FLOAT_EQ(mesh->vertices[2].y, -20);
  EXPECT_FLOAT_EQ(mesh->vertices[3].z, 10);
  EXPECT_GT(y[10], -3.0f);  // still raised after one frame
  // The line shows the heights after the springs, before the spreading passes.
  EXPECT_NE(w->waterLine.get()->GetPosition(10).y, y[10]);
}

// Every quad, frame after frame, is where a fresh layout from the nodes puts it, however the
// strip moved, its depth or floor changed, or a quad lost its corners in between.
TEST_F(WaterTest, TheQuadsAreLaidAfreshWheneverTheStripMoves) {
  Water* w = MakeWater();
  auto expectLaid = [&](const char* after) {
    SCOPED_TRACE(after);
    const auto& x = w->surface.xpositions;
    const auto& y = w->surface.ypositions;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      const auto& q = w->meshes[i].get()->vertices;
      ASSERT_EQ(q.size(), 4u);
      const Vec3 fresh[] = {{x[i], y[i], w->z}, {x[i + 1], y[i + 1], w->z}, {x[i], w->surface.bottom, w->z},
                            {x[i + 1], w->surface.bottom, w->z}};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q[static_cast<size_t>(k)].x, fresh[k].x) << "segment " << i << " corner " << k;
        EXPECT_EQ(q[static_cast<size_t>(k)].y, fresh[k].y) << "segment " << i << " corner " << k;
        EXPECT_EQ(q[static_cast<size_t>(k)].z, fresh[k].z) << "segment " << i << " corner " << k;
      }
    }
  };
  w->Splash(0, -0.3f, -1, false);
  Frames(3);
  expectLaid("waves");
  w->MoveToRange(-7.3f, 0);
  Frames(1);
  expectLaid("a move to the left");
  w->MoveToRange(-4.1f, 0);
  Frames(1);
  expectLaid("a move to the right");
  // Left and back between two frames: the strip's left end is where it was, its right end may not be.
  w->MoveToRange(-6.2f, 0);
  w->MoveToRange(-4.1f, 0);
  Frames(1);
  expectLaid("a move there and back");
  w->surface.xpositions.back() = std::nextafter(w->surface.xpositions.back(), 1e9f);
  Frames(1);
  expectLaid("one node moved by the least step");
  w->MoveToRange(300, 0);
  Frames(1);
  expectLaid("a far jump");
  w->z = 4;
  Frames(1);
  expectLaid("a new depth");
  w->surface.bottom = -25;
  Frames(1);
  expectLaid("a new floor");
  w->meshes[5].get()->vertices.resize(3);
  w->meshes[6].get()->vertices.clear();
  Frames(1);
  expectLaid("quads without their corners");
  w->SpawnWater(-2, 6, -3, -20);
  Frames(2);
  expectLaid("made again");
  w->SpawnWater(-2, 6, -3, -20);
  Frames(1);
  expectLaid("made again over the same span");
}

// Quads gone between frames (a renderer alone, a whole segment) are passed over; the others go on
// following the nodes.
TEST_F(WaterTest, TheQuadsLeftFollowTheNodesWhenSomeAreGone) {
  Water* w = MakeWater();
  w->Splash(0, -0.3f, -1, false);
  Frames(2);
  world().Destroy(w->meshes[4].get());
  world().Destroy(w->meshobjects[9].get());
  Frames(3);
  EXPECT_EQ(w->meshes[4].get(), nullptr);
  EXPECT_EQ(w->meshes[9].get(), nullptr);
  const auto& x = w->surface.xpositions;
  const auto& y = w->surface.ypositions;
  for (size_t i = 0; i + 1 < x.size(); ++i) {
    if (i == 4 || i == 9) continue;
    const auto& q = w->meshes[i].get()->vertices;
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].y, y[i]) << "segment " << i;
    EXPECT_EQ(q[1].y, y[i + 1]) << "segment " << i;
    EXPECT_EQ(q[0].x, x[i]) << "segment " << i;
  }
}

// Every trigger stands over its run of segments, its top from 0 to kTriggerSlack over the run's
// highest splash box, frame after frame, as the waves run, the strip moves and the sea's own
// object moves.
TEST_F(WaterTest, EachTriggerRidesOverItsRunWhereverTheSeaStands) {
  Water* w = MakeWater();
  const float height = zoravel::WaterEntries::kBoxBelow + zoravel::WaterEntries::kBoxAbove + Water::kTriggerReach;
  auto expectPlaced = [&](const char* after) {
    SCOPED_TRACE(after);
    const auto& x = w->surface.xpositions;
    const auto& y = w->surface.ypositions;
    const int E = w->surface.segmentCount();
    ASSERT_FALSE(w->colliders.empty());
    for (size_t j = 0; j < w->colliders.size(); ++j) {
      const int first = static_cast<int>(j) * Water::kSegmentsPerTrigger;
      const int run = std::min(Water::kSegmentsPerTrigger, E - first);
      float highest = -1e9f;
      for (int i = first; i <= first + run; ++i) highest = std::max(highest, y[static_cast<size_t>(i)]);
      const Vec3 at = w->colliders[j].get()->transform().position();
      EXPECT_NEAR(at.x, x[static_cast<size_t>(first)] + w->surface.meshWidth * static_cast<float>(run) * 0.5f, 1e-4f)
          << "trigger " << j;
      const float top = at.y + height / 2;
      EXPECT_GE(top, highest + zoravel::WaterEntries::kBoxAbove - 1e-4f) << "trigger " << j;
      EXPECT_LE(top, highest + zoravel::WaterEntries::kBoxAbove + Water::kTriggerSlack + 1e-4f) << "trigger " << j;
    }
  };
  w->Splash(0, -0.3f, -1, false);
  for (int f = 0; f < 6; ++f) {
    Frames(1);
    expectPlaced("waves");
  }
  w->MoveToRange(-7.3f, 0);
  Frames(1);
  expectPlaced("the strip moved");
  w->transform().SetPosition({2, 1.5f, 0});
  Frames(1);
  expectPlaced("the sea's object moved");
  Frames(2);
  expectPlaced("frames after the move");
}

TEST_F(WaterTest, NothingHappensBeforeCreateWater) {
  Water* w = MakeWater(0, 0);
  Frames(5);
  w->Splash(0, -0.2f, std::nullopt, true);  // sounds need a sea... but must not break without one
  w->MoveToRange(10, 20);
  Frames(2);
  EXPECT_FALSE(w->created());
  EXPECT_EQ(w->transform().childCount(), 0);
  EXPECT_EQ(w->GetComponent<LineRenderer>(), nullptr);
}

TEST_F(WaterTest, SplashSoundsFollowTheBodysChoice) {
  struct Case {
    std::optional<int> position;
    float velocity;
    const char* clip;  // nullptr: silent
    bool pushed;
    bool warned;
  };
  const Case cases[] = {
      {std::nullopt, -0.2f, "any", true, false},
      {1, -0.2f, "tone_b.wav", true, false},
      {0, -0.2f, "tone_a.wav", true, false},
      {-1, -0.2f, nullptr, true, false},
      {99, -0.2f, nullptr, true, true},
      {2, -0.2f, nullptr, true, true},
      {std::nullopt, 0.2f, "tone_c.wav", true, false},  // coming up: an exit sound
      {-1, 0.2f, nullptr, true, false},
      {std::nullopt, 0.0f, nullptr, false, false},
      {std::nullopt, -0.5f, "any", false, false},  // too hard a push: dropped, still heard
  };
  for (const Case& c : cases) {
    world().Reset();
    Audio::Reset();
    SCOPED_TRACE(std::to_string(c.position.value_or(-100)) + " " + std::to_string(c.velocity));
    Water* w = MakeWater();
    LogCapture log;
    w->Splash(0, c.velocity, c.position, true);
    const float v = w->surface.velocities[25];
    EXPECT_FLOAT_EQ(v, c.pushed ? c.velocity : 0.0f);
    EXPECT_TRUE(w->surface.waveSplashed);
    EXPECT_EQ(log.Contains("no splash sound"), c.warned);
    if (!c.clip) {
      EXPECT_TRUE(Audio::played().empty());
      EXPECT_EQ(Count("TempAudio"), 0);
      continue;
    }
    ASSERT_EQ(Audio::played().size(), 1u);
    if (std::string(c.clip) != "any") {
      EXPECT_EQ(Audio::played()[0].clip, c.clip);
    }
    EXPECT_EQ(Count("TempAudio"), 1);
  }
}

TEST_F(WaterTest, TwoSplashesWithinTheDelayGiveOneSound) {
  Water* w = MakeWater();
  w->Splash(0, -0.1f, 0, true);
  Frames(3);  // 0.05 s
  w->Splash(1, -0.1f, 0, true);
  EXPECT_EQ(Audio::played().size(), 1u);
  EXPECT_TRUE(w->audioPlayed);
  Frames(8);  // past 0.15 s: "ResetAudio" has run
  EXPECT_FALSE(w->audioPlayed);
  w->Splash(1, -0.1f, 0, true);
  EXPECT_EQ(Audio::played().size(), 2u);
}

TEST_F(WaterTest, SplashVolumeIsClampedAndPitchVaries) {
  Water* w = MakeWater();
  w->Splash(0, -0.39f, 0, true);  // 0.99 x |-0.39 x 3| = 1.16
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::played()[0].volume, 1.0f);
  Frames(10);
  w->Splash(0, -0.05f, 0, true);
  ASSERT_EQ(Audio::played().size(), 2u);
  EXPECT_NEAR(Audio::played()[1].volume, 0.99f * 0.15f, 1e-4f);
  for (auto& p : Audio::played()) {
    EXPECT_GE(p.pitch, 0.9f);
    EXPECT_LE(p.pitch, 1.1f);
  }
  // A clip that cannot play makes no "TempAudio".
  Frames(10);
  const int before = Count("TempAudio");
  w->splashSounds = {"no_such_clip.wav"};
  w->Splash(0, -0.1f, 0, true);
  EXPECT_EQ(Count("TempAudio"), before);
  EXPECT_EQ(Audio::played().size(), 2u);
}

TEST_F(WaterTest, SelfMadeWaveOnlyAfterAQuietPause) {
  Water* w = MakeWater(-10, 20.5f);  // N = 101
  Random::Seed(7);
  w->StartRoutine(w->MoveWave(0.1f));
  Frames(8);
  int pushed = 0;
  for (float v : w->surface.velocities) pushed += v != 0;
  EXPECT_GT(pushed, 0);
  // Every pushed node lies left of the middle run: start = (101 - count) / 2 - count / 2 >= 21.
  for (int i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(w->surface.ypositions[static_cast<size_t>(i)], -3.0f) << i;
  EXPECT_FALSE(w->surface.waveSplashed);

  world().Reset();
  Water* quiet = MakeWater(-10, 20.5f);
  quiet->StartRoutine(quiet->MoveWave(0.1f));
  quiet->Splash(100, -0.1f, -1, true);  // outside the strip: nothing pushed but the pause is not quiet
  Frames(8);
  for (float v : quiet->surface.velocities) EXPECT_EQ(v, 0.0f);
  EXPECT_TRUE(Audio::played().empty());
}

TEST_F(WaterTest, ANarrowStripKeepsEveryWaveInside) {
  Water* w = MakeWater(0, 6);  // N = 31, narrower than two runs
  ASSERT_EQ(w->surface.nodeCount(), 31);
  for (int seed = 1; seed <= 40; ++seed) {
    Random::Seed(static_cast<uint32_t>(seed));
    w->surface.waveSplashed = false;
    w->StartRoutine(w->MoveWave(0.0f));
    Frames(2);
  }
  EXPECT_EQ(w->surface.nodeCount(), 31);
  EXPECT_EQ(w->surface.velocities.size(), 31u);
  bool moved = false;
  for (float y : w->surface.ypositions) {
    EXPECT_TRUE(std::isfinite(y));
    moved |= y != -3.0f;
  }
  EXPECT_TRUE(moved);
}

TEST_F(WaterTest, CreateWaterRestsAtMinusThreeOverTheFloorAndKeepsOneWaveRoutine) {
  Water* w = MakeWater(0, 0);
  w->CreateWater(-4, 6, 1, 2, -1, -2, 0.05f, 0.05f);  // the wave ranges given here are not kept
  EXPECT_EQ(w->surface.nodeCount(), 51);
  EXPECT_FLOAT_EQ(w->surface.baseheight, -3);
  EXPECT_FLOAT_EQ(w->surface.bottom, -20);
  EXPECT_EQ(w->waveRangeMin, 6);
  const int oneStrip = w->transform().childCount();
  EXPECT_EQ(static_cast<int>(w->meshobjects.size()), 50);
  w->CreateWater(-4, 6, 6, 30, -0.01f, -0.18f, 0.05f, 0.05f);  // made again
  Frames(10);  // past the first pause: each live wave routine has started its next pause
  EXPECT_EQ(w->transform().childCount(), oneStrip) << "the first strip's objects are gone";
  EXPECT_EQ(Count("Trigger"), static_cast<int>(w->colliders.size()));
  EXPECT_EQ(world().pendingTimerCount(), 1u) << "one wave routine waiting";
}

TEST_F(WaterTest, WavySheetReadsNoVertexPastItsMesh) {
  struct Case {
    int vertices;
    bool waves;
  };
  for (Case c : {Case{121, false}, Case{121, true}, Case{5, false}, Case{0, true}, Case{200, false}}) {
    world().Reset();
    SCOPED_TRACE(c.vertices);
    Object* o = world().CreateObject("Sheet");
    o->transform().SetPosition({2, 1, 0});
    auto* mesh = o->AddComponent<MeshRenderer>();
    for (int k = 0; k < c.vertices; ++k) mesh->vertices.push_back({static_cast<float>(k % 11), static_cast<float>(k / 11), 0});
    auto* g = o->AddComponent<zoravel::GenerateWaveScript>();
    g->waves = c.waves;
    Frames(2);
    ASSERT_EQ(static_cast<int>(mesh->vertices.size()), c.vertices);
    for (int k = 0; k < c.vertices; ++k) {
      const float z = mesh->vertices[static_cast<size_t>(k)].z;
      if (k >= 121) {
        EXPECT_EQ(z, 0.0f) << k;  // beyond the 11 x 11 grid: untouched
        continue;
      }
      const float row = static_cast<float>(k / 11);
      EXPECT_GE(z, -row - 1e-4f) << k;
      EXPECT_LE(z, 5 - row + 1e-4f) << k;
    }
  }
}

class ShippedSeaTest : public testing_support::WorldTest {
 protected:
  ShippedSeaTest() : WorldTest(testing_support::GameAssets()) {}
};

TEST_F(ShippedSeaTest, TemplatesCarryTheSeaAndItsSoundsExist) {
  LogCapture log;
  Object* o = world().Instantiate("WaterManager");
  ASSERT_NE(o, nullptr);
  Water* w = o->GetComponent<Water>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->splashSounds.size(), 3u);
  EXPECT_EQ(w->exitSounds.size(), 2u);
  for (const auto* list : {&w->splashSounds, &w->exitSounds})
    for (const std::string& clip : *list) EXPECT_NE(AudioClips::Load(clip), nullptr) << clip;
  const auto& layers = Project::Get().sortingLayers();
  EXPECT_NE(std::find(layers.begin(), layers.end(), w->sortingLayerName), layers.end()) << w->sortingLayerName;
  EXPECT_TRUE(w->topWaterMaterial);
  EXPECT_GE(Project::Get().LayerFromName("SeaForPrecipitation"), 0);
  w->CreateWater(-12, 12, 6, 30, -0.01f, -0.18f, 5, 15);
  ASSERT_TRUE(w->created());
  MeshRenderer* mesh = w->meshes[0].get();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->sprite, "art/savana/sea_body.svg");
  EXPECT_TRUE(Assets::Exists(Assets::Path(mesh->sprite)));
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
}

// ---- the director ----

class WaterDirectorTest : public WaterTest {
 protected:
  Camera* MakeCamera(Vec3 at = {0, 0, -10}) {
    Object* o = world().CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition(at);
    return o->AddComponent<Camera>();
  }
  WaterDirector* MakeDirector(Camera* cam, const std::string& base = "WaterManager") {
    Object* o = world().CreateObject("WaterDirector");
    auto* d = o->AddComponent<WaterDirector>();
    d->mainCamera = Handle<Camera>(cam);
    d->waterManagerBase.name = base;
    return d;
  }
};

TEST_F(WaterDirectorTest, MakesTheSeaAcrossTheViewOnTheSeaLayer) {
  Camera* cam = MakeCamera();
  WaterDirector* d = MakeDirector(cam);
  Frames(1);
  Water* w = d->water();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->object().name, "WaterManager(Clone)");
  const float hw = 5.0f * 1280 / 720;
  // Width 2 x (8.89 + 3) = 23.78 rounds to 24: 120 segments from the view's left minus 3.
  EXPECT_EQ(w->surface.segmentCount(), 120);
  EXPECT_NEAR(w->surface.xpositions[0], -hw - 3, 1e-4f);
  EXPECT_FLOAT_EQ(w->surface.baseheight, -3);
  EXPECT_FLOAT_EQ(w->surface.bottom, -20);
  EXPECT_EQ(w->object().layer, 9);
  for (auto& h : w->colliders) EXPECT_EQ(h.get()->layer, 9);
  EXPECT_EQ(w->meshobjects[5].get()->layer, 9);
  // Precipitation finds the sea on its layer, from one end of the strip to the other, 0.25 over
  // the water (where the weather draws it landing 0.25 lower, on the surface).
  const int mask = 1 << 9;
  const float last = w->surface.xpositions.back();
  for (float x = w->surface.xpositions[0] + 0.05f; x < last; x += 0.5f) {
    RaycastHit2D hit = Physics2D::Raycast({x, 10}, {0, -1}, 30, mask);
    ASSERT_TRUE(hit) << x;
    EXPECT_NEAR(hit.point.y - 0.25f, -3, 0.021f) << x;
  }
  EXPECT_FALSE(Physics2D::Raycast({last + 0.5f, 10}, {0, -1}, 30, mask));
}

TEST_F(WaterDirectorTest, TheStripCatchesUpWithACameraJumpInOneFrame) {
  auto* spy = world().CreateObject("Spy")->AddComponent<NodeSpy>();  // made before the sea
  Camera* cam = MakeCamera();
  WaterDirector* d = MakeDirector(cam);
  Frames(2);
  Water* w = d->water();
  ASSERT_NE(w, nullptr);
  spy->water = Handle<Water>(w);
  const int n = w->surface.nodeCount();
  const float hw = 5.0f * 1280 / 720;
  for (float jump : {37.0f, -80.0f, 0.3f}) {
    SCOPED_TRACE(jump);
    cam->transform().Translate({jump, 0, 0});
    const float before = w->surface.xpositions[0];
    Frames(1);
    const float minX = cam->transform().position().x - hw - 3;
    const float first = w->surface.xpositions[0];
    if (std::fabs(jump) < 0.5f) {
      EXPECT_FLOAT_EQ(first, before);  // a small lag is left alone
    } else {
      EXPECT_LE(std::fabs(first - minX), w->surface.meshWidth + 1e-3f);
    }
    EXPECT_EQ(w->surface.nodeCount(), n);
    // The segments and the splash boxes follow on the next frame: a body coming down into the
    // first segment splashes the strip's first node.
    Frames(1);
    EXPECT_FLOAT_EQ(w->meshes[0].get()->vertices[0].x, w->surface.xpositions[0]);
    const size_t heard = Audio::played().size();
    spy->Clear();
    Rigidbody2D* body = Body({w->surface.xpositions[0] + w->surface.meshWidth / 2, -2.9f}, {0.02f, 0.02f}, 10, {0, -5});
    Frames(2);
    EXPECT_NEAR(FirstPush(*spy), -0.1f, 1e-4f);
    EXPECT_NEAR(spy->FirstPushOn(w->surface.NodeIndexAt(w->surface.xpositions[0] + w->surface.meshWidth / 2)), -0.1f, 1e-4f)
        << "the node at the strip's left end took the push";
    EXPECT_EQ(Audio::played().size(), heard + 1);
    world().Destroy(&body->object());
    Frames(10);  // past the sound delay
  }
}

TEST_F(WaterDirectorTest, MissingTemplatesOrScreensLeaveTheLevelWithoutASea) {
  struct Case {
    const char* base;
    const char* log;
  };
  for (Case c : {Case{"", "no waterManagerBase"}, Case{"NoSuchTemplate", "cannot make the sea"},
                 Case{"PlainThing", "has no Water"}}) {
    world().Reset();
    SCOPED_TRACE(c.base);
    LogCapture log;
    Camera* cam = MakeCamera();
    WaterDirector* d = MakeDirector(cam, c.base);
    Frames(3);
    EXPECT_EQ(d->water(), nullptr);
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    EXPECT_TRUE(world().FindObjectsOfType<Water>().empty());
  }
  // No screen to measure: the sea waits for one, and the frames in between do nothing.
  world().Reset();
  Screen::SetSize(0, 0);
  Camera* cam = MakeCamera();
  WaterDirector* d = MakeDirector(cam);
  Frames(3);
  EXPECT_EQ(d->water(), nullptr);
  Screen::SetSize(1280, 720);
  Frames(1);
  ASSERT_NE(d->water(), nullptr);
  Screen::SetSize(0, 0);
  const float first = d->water()->surface.xpositions[0];
  cam->transform().Translate({50, 0, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(d->water()->surface.xpositions[0], first);
}

// ---- bodies splashing in ----

class WaterDetectionTest : public WaterTest {
 protected:
  NodeSpy* spy = nullptr;
  Water* water = nullptr;
  void SetUp() override {
    WaterTest::SetUp();
    Build();
  }
  void Build() {
    spy = world().CreateObject("Spy")->AddComponent<NodeSpy>();
    water = MakeWater(-5, 10);  // nodes every 0.2 from -5: segment i from -5 + 0.2 i to -4.8 + 0.2 i
    spy->water = Handle<Water>(water);
  }
  // A body with no gravity coming down at `speed` with its centre at x.
  Rigidbody2D* Drop(float x, float width, float mass, float speed) { return Body({x, -1.0f}, {width, 0.2f}, mass, {0, -speed}); }
  // The hardest push the sea had in one physics step.
  float DeepestPush() const {
    float m = 0;
    for (float v : spy->seen) m = std::min(m, v);
    return m;
  }
  // The middle of segment i.
  float Middle(int i) const { return water->surface.xpositions[static_cast<size_t>(i)] + water->surface.meshWidth / 2; }
};

TEST_F(WaterDetectionTest, AFallingBodyPushesWithVelocityTimesMassOver500) {
  water->transform().SetPosition({1.5f, 0.5f, 0});  // the sea's own place: where its sounds play
  Drop(-0.1f, 0.05f, 2, 10);  // only in segment 24
  for (int i = 0; i < 40 && Audio::played().empty(); ++i) Frames(1);
  Object* sound = world().Find("TempAudio");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->transform().position(), water->transform().position());
  Frames(40);
  EXPECT_NEAR(DeepestPush(), -10.0f * 2 / 500, 1e-4f);
  EXPECT_NEAR(spy->FirstPushOn(water->surface.NodeIndexAt(Middle(24))), -10.0f * 2 / 500, 1e-4f);
  ASSERT_EQ(Audio::played().size(), 1u) << "one splash for a body that stays in";
  EXPECT_NEAR(Audio::played()[0].volume, 0.99f * 0.04f * 3, 1e-4f);
}

TEST_F(WaterDetectionTest, ABodyInTwoSegmentsSplashesTwice) {
  Drop(0.2f, 0.3f, 1, 10);
  Frames(40);
  EXPECT_NEAR(DeepestPush(), 2 * (-10.0f / 500), 1e-4f);
  EXPECT_EQ(Audio::played().size(), 1u) << "the second splash is within the sound delay";
}

TEST_F(WaterDetectionTest, TheBodysSoundDefinitionChoosesTheSplash) {
  struct Case {
    int position;
    const char* clip;
  };
  for (Case c : {Case{-1, nullptr}, Case{1, "tone_b.wav"}, Case{7, nullptr}}) {
    SCOPED_TRACE(c.position);
    world().Reset();
    Audio::Reset();
    Build();
    Rigidbody2D* rb = Drop(-0.1f, 0.05f, 5, 10);
    rb->object().AddComponent<zoravel::WaterSoundDefinition>()->SplashSoundPosition = c.position;
    Frames(40);
    EXPECT_NEAR(DeepestPush(), -0.1f, 1e-4f) << "pushed whatever the sound";
    if (c.clip) {
      ASSERT_EQ(Audio::played().size(), 1u);
      EXPECT_EQ(Audio::played()[0].clip, c.clip);
    } else {
      EXPECT_TRUE(Audio::played().empty());
    }
  }
}

TEST_F(WaterDetectionTest, CollidersWithoutABodyAreIgnored) {
  Object* o = world().CreateObject("Rock");
  o->transform().SetPosition({-0.1f, 5, 0});
  o->AddComponent<BoxCollider2D>()->isTrigger = false;
  Frames(2);
  o->transform().SetPosition({-0.1f, -3, 0});
  Frames(5);
  // A collider on a child of a body is not the body's own either.
  Rigidbody2D* rb = Body({3, 5}, {0.02f, 0.02f}, 50, {0, 0});
  Object* child = world().CreateObject("Fin", &rb->transform());
  child->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
  rb->object().GetComponent<BoxCollider2D>()->offset = {0, 3};  // the body's own stays out
  Frames(2);
  rb->transform().SetPosition({3, -3, 0});
  rb->SetVelocity({0, -1});
  Frames(5);
  EXPECT_TRUE(Audio::played().empty());
  EXPECT_FALSE(water->surface.waveSplashed);
}

// Every segment's splash box is as wide as the segment and reaches from 1.25 below to 0.25 above
// its left node; a body touching it (within the physics' rounding, 0.01 on either side) splashes
// that segment once, at its middle.
TEST_F(WaterDetectionTest, EverySegmentSplashesWhatComesIntoItsBox) {
  struct Case {
    int segment;
    float dx;  // from the segment's middle
    float dy;  // from its left node, of a tiny body's centre
    int splashes;  // 2: this segment's and the next one's
  };
  const Case cases[] = {
      {0, 0, 0.24f, 1},     {0, 0, -0.5f, 1},      {24, 0, 0.24f, 1},   {24, 0, 0.32f, 0},
      {24, 0, -1.24f, 1},   {24, 0, -1.32f, 0},    {49, 0, -1.0f, 1},   {49, 0.14f, -0.5f, 0},
      {0, -0.14f, -0.5f, 0}, {31, 0.06f, 0, 1},    {31, 0.085f, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.segment) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy));
    world().Reset();
    Audio::Reset();
    Build();
    const float x = Middle(c.segment) + c.dx;
    const float y = water->surface.ypositions[static_cast<size_t>(c.segment)] + c.dy;
    // 0.01 units a step downwards: 0.5 x 100 / 500 = 0.1 a splash.
    Body({x, y}, {0.02f, 0.02f}, 100, {0, -0.5f});
    Frames(2);
    if (c.splashes == 0) {
      EXPECT_EQ(FirstPush(*spy), 0.0f);
      EXPECT_TRUE(Audio::played().empty());
      continue;
    }
    EXPECT_NEAR(FirstPush(*spy), -0.1f * static_cast<float>(c.splashes), 1e-4f);
    std::vector<float> expected(water->surface.velocities.size(), 0.0f);
    for (int k = 0; k < c.splashes; ++k) expected[static_cast<size_t>(water->surface.NodeIndexAt(Middle(c.segment + k)))] -= 0.1f;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(spy->FirstPushOn(static_cast<int>(i)), expected[i], 1e-4f) << "node " << i;
    ASSERT_EQ(Audio::played().size(), 1u);
    EXPECT_NEAR(Audio::played()[0].volume, 0.99f * 0.3f, 1e-4f);
  }
}

TEST_F(WaterDetectionTest, TheSplashBoxesRideWithTheNodes) {
  // 0.35 over the rest height is out of a resting segment's box, in a raised one's.
  for (bool raised : {false, true}) {
    SCOPED_TRACE(raised);
    world().Reset();
    Audio::Reset();
    Build();
    if (raised) {
      water->surface.ypositions[10] = -2.6f;
      water->surface.ypositions[11] = -2.8f;
    }
    Frames(1);
    const float y = water->surface.ypositions[10];
    EXPECT_EQ(y > -2.9f, raised);
    spy->Clear();
    Body({Middle(10), -2.65f}, {0.02f, 0.02f}, 100, {0, -0.5f});
    Frames(2);
    EXPECT_EQ(Audio::played().size(), raised ? 1u : 0u);
    EXPECT_NEAR(FirstPush(*spy), raised ? -0.1f : 0.0f, 1e-4f);
    EXPECT_NEAR(spy->FirstPushOn(water->surface.NodeIndexAt(Middle(10))), raised ? -0.1f : 0.0f, 1e-4f);
  }
}

// What touches the sea is the body's shape, not the box around it: each of these only dips into
// the segments listed, while its bounds reach over several more.
TEST_F(WaterDetectionTest, EachShapeSplashesOnlyTheSegmentsItTouches) {
  enum class Shape { TiltedSquare, BigCircle, Fork, SlantedEdge, MirroredFork, RoundedBox };
  struct Case {
    Shape shape;
    std::vector<int> segments;
  };
  const Case cases[] = {
      {Shape::TiltedSquare, {24}},    {Shape::BigCircle, {23, 24, 25}}, {Shape::Fork, {22, 26}},
      {Shape::SlantedEdge, {22}},     {Shape::MirroredFork, {23, 27}}, {Shape::RoundedBox, {23, 24, 25}},
  };
  const float top = -3 + 0.25f;  // of the splash boxes at rest
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    world().Reset();
    Audio::Reset();
    Build();
    Object* o = world().CreateObject("Body");
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->mass = 100;
    rb->gravityScale = 0;
    // Each shape's lowest point starts 0.01 below the boxes' top, coming down 0.01 a step.
    switch (c.shape) {
      case Shape::TiltedSquare:
        o->transform().SetPosition({-0.1f, top - 0.01f + 0.3f * std::sqrt(2.0f), 0});
        o->transform().SetRotation(Quat::FromZ(45));
        o->AddComponent<BoxCollider2D>()->size = {0.6f, 0.6f};
        break;
      case Shape::BigCircle:
        o->transform().SetPosition({-0.1f, top - 0.01f + 1, 0});
        o->AddComponent<CircleCollider2D>()->radius = 1;
        break;
      case Shape::Fork:
      case Shape::MirroredFork:
        // Two prongs, over segments 22 (-0.6 ... -0.4) and 26 (0.2 ... 0.4), joined 0.3 higher.
        o->transform().SetPosition({0, top - 0.01f, 0});
        if (c.shape == Shape::MirroredFork) o->transform().SetLocalScale({-1, 1, 1});  // now over 27 and 23
        o->AddComponent<PolygonCollider2D>()->points = {{-0.56f, 0}, {-0.44f, 0}, {-0.44f, 0.3f}, {0.24f, 0.3f},
                                                        {0.24f, 0},  {0.36f, 0},  {0.36f, 0.5f},  {-0.56f, 0.5f}};
        break;
      case Shape::SlantedEdge:
        o->transform().SetPosition({0, top - 0.01f, 0});
        o->AddComponent<EdgeCollider2D>()->points = {{-0.5f, 0}, {0.5f, 1}};
        break;
      case Shape::RoundedBox: {
        // 0.1 square rounded by 0.1: its rounding reaches the neighbours' boxes, its core none.
        o->transform().SetPosition({-0.1f, top - 0.01f + 0.15f, 0});
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = {0.1f, 0.1f};
        box->edgeRadius = 0.1f;
        break;
      }
    }
    rb->SetVelocity({0, -0.5f});
    Frames(2);
    std::vector<float> pushes(water->surface.velocities.size(), 0.0f);
    for (int seg : c.segments) pushes[static_cast<size_t>(water->surface.NodeIndexAt(Middle(seg)))] -= 0.1f;
    EXPECT_NEAR(FirstPush(*spy), -0.1f * static_cast<float>(c.segments.size()), 1e-4f);
    for (size_t i = 0; i < pushes.size(); ++i) EXPECT_NEAR(spy->FirstPushOn(static_cast<int>(i)), pushes[i], 1e-4f) << "node " << i;
  }
}

TEST_F(WaterDetectionTest, ABodyComingUpFromBelowMakesAnExitSound) {
  // From 1.35 below the node, 0.1 a step upwards: into the box in the first steps.
  Body({Middle(24), -3 - 1.35f}, {0.02f, 0.02f}, 10, {0, 5});
  Frames(4);
  EXPECT_NEAR(FirstPush(*spy), 0.1f, 1e-4f);
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_EQ(Audio::played()[0].clip, "tone_c.wav");
}

TEST_F(WaterDetectionTest, ABodyThatLeavesAndComesBackSplashesAgain) {
  Rigidbody2D* rb = Body({Middle(24), -3.5f}, {0.02f, 0.02f}, 100, {0, -0.5f});
  Frames(20);
  EXPECT_EQ(Audio::played().size(), 1u);
  rb->transform().SetPosition({Middle(24), 2});
  Frames(3);
  rb->transform().SetPosition({Middle(24), -3.5f});
  Frames(3);
  EXPECT_EQ(Audio::played().size(), 2u);
  int pushes = 0;
  for (float v : spy->seen) pushes += std::fabs(v + 0.1f) < 1e-4f;
  EXPECT_EQ(pushes, 2);
}

// The strip follows the camera by dropping nodes at one end and adding them at the other; a body
// that stays where it is in the water has entered nothing new.
TEST_F(WaterDetectionTest, AFloatingBodySplashesNoMoreWhileTheStripMoves) {
  // One unit wide in the middle of the boxes, drifting down slowly enough to stay in them (and awake).
  Body({0, -3.4f}, {1, 0.2f}, 1000, {0, -0.05f});
  Frames(20);
  ASSERT_EQ(Audio::played().size(), 1u);
  EXPECT_NEAR(DeepestPush(), -0.1f * 6, 1e-3f) << "the six segments it is in";
  spy->Clear();
  for (float to : {-4.0f, -3.0f, -6.0f, -5.0f}) {
    water->MoveToRange(to, to + 10);
    spy->last = water->surface.velocities;  // the move is no push
    Frames(5);
  }
  EXPECT_EQ(Audio::played().size(), 1u);
  for (float v : spy->seen) EXPECT_NEAR(v, 0.0f, 1e-6f);
}

TEST_F(WaterDetectionTest, BodiesOnLayersThatDoNotMeetTheSeaDoNotSplash) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored);
    world().Reset();
    Audio::Reset();
    Build();
    for (auto& h : water->colliders) h.get()->layer = 9;
    if (ignored) Physics2D::IgnoreLayerCollision(8, 9);
    Rigidbody2D* rb = Drop(-0.1f, 0.05f, 5, 10);
    rb->object().layer = 8;
    Frames(40);
    EXPECT_NEAR(DeepestPush(), ignored ? 0.0f : -0.1f, 1e-4f);
    EXPECT_EQ(Audio::played().size(), ignored ? 0u : 1u);
  }
}

// Where rain and hail land: 0.25 over the water, at most the trigger's slack above the highest node
// nearby, and never below the water.
TEST_F(WaterDetectionTest, PrecipitationLandsOnTheWavesNotUnderThem) {
  water->Splash(0, -0.3f, -1, false);
  water->Splash(-3, 0.3f, -1, false);
  for (int f = 0; f < 40; ++f) {
    Frames(1);
    for (float x = -4.95f; x < 5; x += 0.37f) {
      RaycastHit2D hit = Physics2D::Raycast({x, 10}, {0, -1}, 30, ~0);
      ASSERT_TRUE(hit) << x;
      const float landing = hit.point.y - 0.25f;
      EXPECT_GE(landing, water->SurfaceHeightAt(x) - 1e-4f) << x;
      float highest = -100;
      for (float dx = -2.2f; dx <= 2.2f; dx += 0.05f) highest = std::max(highest, water->SurfaceHeightAt(x + dx));
      EXPECT_LE(landing, highest + 0.021f) << x;
    }
  }
}

}  // namespace
