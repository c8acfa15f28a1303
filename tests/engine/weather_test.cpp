// The weather service and the weather object: settings taken with or without an object, drops
// that fall over the camera's view and land on the sea's layer, lightning and thunder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_bank.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/weather/weather_effects.h"
#include "engine/weather/weather_effects_2d.h"
#include "support/render_fixture.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

constexpr int kSeaLayer = 9;

class WeatherTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioBank::ClearFired();
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  // A sea stand-in: a trigger on the sea's layer whose top is at y = -2.75, from x = -12 to 12.
  static void AddSea() {
    Object* sea = world().CreateObject("Sea");
    sea->layer = kSeaLayer;
    sea->transform().SetPosition({0, -3.5f, 0});
    auto* box = sea->AddComponent<BoxCollider2D>();
    box->size = {24, 1.5f};
    box->isTrigger = true;
  }
  static WeatherEffects2D* AddWeather() {
    Object* o = world().CreateObject("WeatherEffects2D");
    return o->AddComponent<WeatherEffects2D>();
  }
  static int Fired(const std::string& name) {
    const auto& f = AudioBank::fired();
    return static_cast<int>(std::count(f.begin(), f.end(), name));
  }
};

TEST_F(WeatherTest, TheServiceTakesEveryCallWithoutAWeatherObject) {
  ASSERT_EQ(WeatherEffects::active(), nullptr);
  WeatherEffects::SetPrecipitation(PrecipitationType::Snow);
  WeatherEffects::SetPrecipitationIntensity(2);
  WeatherEffects::SetLightning(true);
  WeatherEffects::SetLightningInterval(10, 3.5f);
  WeatherEffects::SetLightningIntenseProbability(5);
  WeatherEffects::SetDayNightSpeed(0);
  const WeatherSettings& s = WeatherEffects::settings();
  EXPECT_EQ(s.precipitation, PrecipitationType::Snow);
  EXPECT_FLOAT_EQ(s.precipitationIntensity, 1);
  EXPECT_TRUE(s.lightning);
  EXPECT_FLOAT_EQ(s.lightningMinInterval, 3.5f);
  EXPECT_FLOAT_EQ(s.lightningMaxInterval, 10);
  EXPECT_FLOAT_EQ(s.lightningIntenseProbability, 5);
  Frames(10);  // nothing to show it: nothing happens

  // Bad numbers are made harmless.
  WeatherEffects::SetPrecipitationIntensity(std::nanf(""));
  EXPECT_FLOAT_EQ(s.precipitationIntensity, 0);
  WeatherEffects::SetPrecipitation(static_cast<PrecipitationType>(9));
  EXPECT_EQ(s.precipitation, PrecipitationType::None);
  WeatherEffects::SetLightningInterval(0, -1);
  EXPECT_GE(s.lightningMinInterval, 0.05f);

  // An object made later shows what was asked before it existed.
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.7f);
  WeatherEffects2D* w = AddWeather();
  EXPECT_EQ(WeatherEffects::active(), w);
  Frames(20);
  EXPECT_FALSE(w->drops().empty());
  world().Reset();
  EXPECT_EQ(WeatherEffects::settings().precipitation, PrecipitationType::None);
  EXPECT_FALSE(WeatherEffects::settings().lightning);
}

TEST_F(WeatherTest, RainFallsSlantedOverTheViewAndSplashesOnTheSea) {
  AddSea();
  WeatherEffects2D* w = AddWeather();
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.7f);
  float lowest = 100;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    for (const auto& d : w->drops()) lowest = std::min(lowest, d.position.y);
  }
  ASSERT_GT(w->drops().size(), 200u);
  for (const auto& d : w->drops()) {
    EXPECT_EQ(d.kind, PrecipitationType::Rain);
    EXPECT_LT(d.velocity.x, 0);  // slanted by the wind
    EXPECT_LT(d.velocity.y, -10);
  }
  // The drawn surface is 0.25 under the trigger's top; nothing gets through it.
  EXPECT_GT(lowest, -3.0f - 0.5f);
  EXPECT_GT(w->splashCount(), 100);
  ASSERT_FALSE(w->crowns().empty());
  for (const auto& c : w->crowns()) EXPECT_NEAR(c.position.y, -3, 0.01f);
  ASSERT_NE(w->splashParticles(), nullptr);
  EXPECT_GT(w->splashParticles()->particleCount(), 0);
  float top = 0;
  ASSERT_TRUE(w->SurfaceAt(2, top));
  EXPECT_NEAR(top, -3, 0.01f);
  // The drops cover the whole view from left to right.
  float minX = 100, maxX = -100;
  for (const auto& d : w->drops()) minX = std::min(minX, d.position.x), maxX = std::max(maxX, d.position.x);
  EXPECT_LT(minX, -8.5f);
  EXPECT_GT(maxX, 8.5f);
}

// The landing surface is kept from frame to frame and looked at again a few columns at a time:
// a sea moved up or down is followed all along the view within a second, and the drops land on
// it where it now is.
TEST_F(WeatherTest, TheLandingSurfaceFollowsAMovedSea) {
  AddSea();
  WeatherEffects2D* w = AddWeather();
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.7f);
  Frames(60);
  Object* sea = world().Find("Sea");
  ASSERT_NE(sea, nullptr);
  for (const float seaY : {-2.5f, -4.0f}) {
    sea->transform().SetPosition({0, seaY, 0});
    float lowest = 100;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      if (i >= 50)
        for (const auto& d : w->drops()) lowest = std::min(lowest, d.position.y);
    }
    const float surface = seaY + 0.75f - 0.25f;  // the trigger's top, less the surface depth
    for (int k = -29; k <= 29; ++k) {
      const float x = 0.4f * static_cast<float>(k);
      const RaycastHit2D fresh = Physics2D::Raycast({x, 6}, {0, -1}, 20, 1 << kSeaLayer);
      ASSERT_TRUE(fresh) << x;
      float top = 0;
      ASSERT_TRUE(w->SurfaceAt(x, top)) << x;
      EXPECT_NEAR(top, fresh.point.y - w->surfaceDepth, 1e-4f) << "at x = " << x << ", sea at " << seaY;
    }
    EXPECT_GT(lowest, surface - 0.5f) << "drops went through the sea at " << seaY;
    ASSERT_FALSE(w->crowns().empty());
    for (const auto& c : w->crowns()) EXPECT_NEAR(c.position.y, surface, 0.01f) << "sea at " << seaY;
  }
}

TEST_F(WeatherTest, WithoutTheSeaDropsFallOutOfTheViewAndNothingSplashes) {
  WeatherEffects2D* w = AddWeather();
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.5f);
  float lowest = 100;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    for (const auto& d : w->drops()) lowest = std::min(lowest, d.position.y);
  }
  EXPECT_LT(lowest, -5);
  EXPECT_EQ(w->splashCount(), 0);
  // A layer without colliders, or no layer at all, lands nothing either.
  w->surfaceLayers.clear();
  Frames(30);
  EXPECT_EQ(w->splashCount(), 0);
}

TEST_F(WeatherTest, SnowDriftsAndSettlesHailBounces) {
  AddSea();
  WeatherEffects2D* w = AddWeather();
  WeatherEffects::SetPrecipitation(PrecipitationType::Snow);
  WeatherEffects::SetPrecipitationIntensity(0.2f);
  bool left = false, right = false, settled = false;
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    for (const auto& d : w->drops()) {
      left |= d.velocity.x < -0.3f;
      right |= d.velocity.x > 0.2f;
      settled |= d.settled >= 0 && std::abs(d.position.y + 3) < 0.01f;
      EXPECT_GT(d.velocity.y, -2);  // flakes drift down slowly
    }
  }
  EXPECT_TRUE(left && right) << "flakes sway to both sides";
  EXPECT_TRUE(settled);
  EXPECT_EQ(w->splashCount(), 0);

  WeatherEffects::SetPrecipitation(PrecipitationType::Hail);
  WeatherEffects::SetPrecipitationIntensity(0.5f);
  bool rising = false;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    for (const auto& d : w->drops())
      if (d.kind == PrecipitationType::Hail && d.velocity.y > 0) rising = true;
  }
  EXPECT_TRUE(rising);
  EXPECT_GT(w->bounceCount(), 10);
  EXPECT_GT(w->splashCount(), 10);
  for (const auto& d : w->drops()) EXPECT_LE(d.bounces, w->hailBounces);
}

TEST_F(WeatherTest, LightningStrikesWithinItsIntervalAndThunderFollows) {
  WeatherEffects2D* w = AddWeather();
  WeatherEffects::SetLightning(true);
  WeatherEffects::SetLightningInterval(0.5f, 1);
  WeatherEffects::SetLightningIntenseProbability(1);
  float brightest = 0;
  for (int i = 0; i < 61; ++i) {
    Frames(1);
    brightest = std::max(brightest, w->flash());
  }
  EXPECT_GE(w->strikeCount(), 1);
  EXPECT_EQ(w->intenseStrikeCount(), w->strikeCount());  // one in one is intense
  EXPECT_GT(brightest, 0.8f);
  Frames(60);
  EXPECT_GE(Fired("SfxCustom_Thunder"), 1);
  const int strikes = w->strikeCount();
  EXPECT_LE(strikes, 4);

  // Long intervals and one intense strike in five.
  WeatherEffects::SetLightningInterval(3.5f, 10);
  WeatherEffects::SetLightningIntenseProbability(5);
  Frames(60 * 60);
  const int more = w->strikeCount() - strikes;
  EXPECT_GE(more, 5);
  EXPECT_LE(more, 18);
  EXPECT_LT(w->intenseStrikeCount(), w->strikeCount());

  WeatherEffects::SetLightning(false);
  Frames(30);
  const int atOff = w->strikeCount();
  const int thunderAtOff = Fired("SfxCustom_Thunder");
  Frames(60 * 20);
  EXPECT_EQ(w->strikeCount(), atOff);
  EXPECT_EQ(Fired("SfxCustom_Thunder"), thunderAtOff);
  EXPECT_FLOAT_EQ(w->flash(), 0);
}

TEST_F(WeatherTest, TheSkyDarkensWithTheWeatherAndTheNight) {
  WeatherEffects2D* w = AddWeather();
  Frames(60);
  EXPECT_FLOAT_EQ(w->shade(), 0);
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.7f);
  WeatherEffects::SetLightning(true);
  Frames(180);
  const float storm = w->shade();
  EXPECT_GT(storm, 0.5f);
  WeatherEffects::SetLightning(false);
  WeatherEffects::SetPrecipitationIntensity(0.15f);
  Frames(180);
  EXPECT_LT(w->shade(), storm);
  EXPECT_GT(w->shade(), 0.1f);

  // Speed 0 holds the time of day; speed 1 runs a day in dayLengthSeconds.
  EXPECT_FLOAT_EQ(w->timeOfDay(), 0);
  EXPECT_FLOAT_EQ(w->night(), 0);
  w->dayLengthSeconds = 1;
  WeatherEffects::SetDayNightSpeed(1);
  Frames(30);
  EXPECT_NEAR(w->timeOfDay(), 0.5f, 0.02f);
  EXPECT_NEAR(w->night(), 1, 0.01f);
  WeatherEffects::SetDayNightSpeed(0);
  const float held = w->timeOfDay();
  Frames(30);
  EXPECT_FLOAT_EQ(w->timeOfDay(), held);
}

TEST_F(WeatherTest, TheSameSeedFallsTheSameWay) {
  auto run = [&] {
    world().Reset();
    SetUp();
    AddSea();
    Random::Seed(1234);
    WeatherEffects2D* w = AddWeather();
    WeatherEffects::SetPrecipitation(PrecipitationType::Hail);
    WeatherEffects::SetPrecipitationIntensity(0.5f);
    Frames(90);
    std::vector<float> out;
    for (const auto& d : w->drops()) out.push_back(d.position.x), out.push_back(d.position.y);
    return out;
  };
  auto a = run();
  auto b = run();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

class WeatherRenderTest : public testing_support::RenderTest {};

// Asks for the weather's drops late in every frame, before the frame is drawn.
class DropsAskedForLate : public Component {
 public:
  WeatherEffects2D* weather = nullptr;
  void LateUpdate() override {
    if (weather) weather->drops();
  }
};
ZV_COMPONENT(DropsAskedForLate) {}

// Drops that land, melt or fade out leave the rest in their order: a weather whose list is asked
// for in every frame before it is drawn (its gaps closed at once) and one asked only now and then
// fall, splash, stop at their cap and draw the same, through rain, snow, hail and rain again.
// With the game's own drawings of drops, crowns and droplets.
class WeatherDrawnTest : public testing_support::RenderTest {
 protected:
  WeatherDrawnTest() : RenderTest(testing_support::GameAssets(), 320, 180) {}
};

TEST_F(WeatherDrawnTest, DropsThatGoLeaveTheRestInTheirOrder) {
  struct Seen {
    std::vector<float> drops;
    std::vector<uint8_t> pixels;
    int splashes = 0, bounces = 0;
  };
  auto run = [&](bool everyFrame) {
    world().Reset();
    WeatherEffects::Reset();
    MakeCamera(Color{0.6f, 0.8f, 1, 1});
    Object* sea = world().CreateObject("Sea");
    sea->layer = 9;
    sea->transform().SetPosition({0, -3.5f, 0});
    auto* box = sea->AddComponent<BoxCollider2D>();
    box->size = {24, 1.5f};
    box->isTrigger = true;
    Random::Seed(99);
    auto* w = world().CreateObject("WeatherEffects2D")->AddComponent<WeatherEffects2D>();
    w->maxDrops = 150;  // reached in the heavy rain
    if (everyFrame) w->object().AddComponent<DropsAskedForLate>()->weather = w;
    const PrecipitationType kinds[] = {PrecipitationType::Rain, PrecipitationType::Snow, PrecipitationType::Hail,
                                       PrecipitationType::Rain};
    std::vector<Seen> seen;
    for (PrecipitationType kind : kinds) {
      WeatherEffects::SetPrecipitation(kind);
      WeatherEffects::SetPrecipitationIntensity(1);
      for (int f = 0; f < 75; ++f) {
        Frames(1);
        if (f % 25 != 24) continue;
        Seen s;
        for (const auto& d : w->drops()) {
          s.drops.insert(s.drops.end(), {static_cast<float>(d.kind), d.position.x, d.position.y, d.velocity.x, d.velocity.y,
                                         d.age, d.settled, d.fading, d.rotation});
        }
        s.pixels = Frame().rgba;
        s.splashes = w->splashCount();
        s.bounces = w->bounceCount();
        seen.push_back(std::move(s));
      }
    }
    return seen;
  };
  const auto closedAtOnce = run(true);
  const auto closedLater = run(false);
  ASSERT_EQ(closedAtOnce.size(), closedLater.size());
  for (size_t i = 0; i < closedAtOnce.size(); ++i) {
    SCOPED_TRACE("look " + std::to_string(i));
    EXPECT_FALSE(closedAtOnce[i].drops.empty());
    EXPECT_EQ(closedAtOnce[i].drops, closedLater[i].drops);
    EXPECT_TRUE(closedAtOnce[i].pixels == closedLater[i].pixels);
    EXPECT_EQ(closedAtOnce[i].splashes, closedLater[i].splashes);
    EXPECT_EQ(closedAtOnce[i].bounces, closedLater[i].bounces);
  }
  EXPECT_GT(closedAtOnce.back().splashes, 100);
  EXPECT_GT(closedAtOnce.back().bounces, 0);
}

TEST_F(WeatherRenderTest, AStormDarkensTheViewAndAFlashLightsItUp) {
  MakeCamera(Color{0.6f, 0.8f, 1, 1});
  auto* w = world().CreateObject("WeatherEffects2D")->AddComponent<WeatherEffects2D>();
  Frames(2);
  const auto clear = PixelAt(Frame(), 10, 80);
  WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
  WeatherEffects::SetPrecipitationIntensity(0.7f);
  WeatherEffects::SetLightning(true);
  WeatherEffects::SetLightningInterval(30, 30);  // no strike while we look
  Frames(120);
  const auto dark = PixelAt(Frame(), 10, 80);
  EXPECT_LT(dark.r + dark.g + dark.b, clear.r + clear.g + clear.b - 150);
  WeatherEffects::SetLightningInterval(0.05f, 0.05f);
  WeatherEffects::SetLightningIntenseProbability(1);
  int brightest = 0;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    const auto p = PixelAt(Frame(), 10, 80);
    brightest = std::max(brightest, p.r + p.g + p.b);
  }
  EXPECT_GT(brightest, dark.r + dark.g + dark.b + 250);
  EXPECT_GE(w->strikeCount(), 1);
}

}  // namespace
