// The weather object's step in a storm, hail and snow over a sea made like the level's: one
// trigger per 0.2-unit segment on the sea's layer, under a 16:9 view of 10 units of height.
#include <benchmark/benchmark.h>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/weather/weather_effects.h"
#include "engine/weather/weather_effects_2d.h"

using namespace engine;

namespace {

// Needs the project loaded first, because the sea layer is looked up by name. The returned
// component belongs to the world, so the pointer must not be used after the next World::Reset.
WeatherEffects2D* Build() {
  World::Get().Reset();
  Screen::SetSize(1920, 1080);
  // A fixed seed, set again on each build, starts every run from the same random sequence.
  Random::Seed(5);
  Object* cam = World::Get().CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  const int sea = Project::Get().LayerFromName("SeaForPrecipitation");
  Object* water = World::Get().CreateObject("Water");
  water->layer = sea;
  for (int i = 0; i < 120; ++i) {
    Object* t = World::Get().CreateObject("Trigger", &water->transform());
    t->layer = sea;
    // Centres run from x = -11.9 (i = 0) to 11.9 (i = 119), so the 0.2-wide boxes meet edge to
    // edge from -12 to 12, past both sides of a view about 17.8 units wide.
    t->transform().SetPosition({-12 + 0.2f * static_cast<float>(i) + 0.1f, -3.25f, 0});
    auto* box = t->AddComponent<BoxCollider2D>();
    box->size = {0.2f, 1.5f};
    box->isTrigger = true;
  }
  auto* w = World::Get().CreateObject("WeatherEffects2D")->AddComponent<WeatherEffects2D>();
  return w;
}

void Run(benchmark::State& state, PrecipitationType type, float intensity, bool lightning) {
  Assets::SetRoot(ZORAVEL_ASSETS_DIR);
  Project::Get().Reload();
  WeatherEffects2D* w = Build();
  WeatherEffects::SetPrecipitation(type);
  WeatherEffects::SetPrecipitationIntensity(intensity);
  WeatherEffects::SetLightning(lightning);
  // 240 steps of 1/60 s are 4 s of game time, run before the timed loop so that filling the sky is
  // not measured.
  for (int i = 0; i < 240; ++i) World::Get().Frame(1.0f / 60);  // a full sky
  for (auto _ : state) World::Get().Frame(1.0f / 60);
  // Read before the reset below, while w still exists; it is the count after the last frame, not
  // an average.
  state.counters["drops"] = static_cast<double>(w->drops().size());
  World::Get().Reset();
}

// The baseline: the same scene and frame without precipitation or lightning, to compare the others
// with.
void BM_ClearSkyFrame(benchmark::State& s) { Run(s, PrecipitationType::None, 0, false); }
void BM_WeatherStormFrame(benchmark::State& s) { Run(s, PrecipitationType::Rain, 0.7f, true); }
void BM_WeatherHailFrame(benchmark::State& s) { Run(s, PrecipitationType::Hail, 0.5f, false); }
void BM_WeatherSnowFrame(benchmark::State& s) { Run(s, PrecipitationType::Snow, 0.2f, false); }
BENCHMARK(BM_ClearSkyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherStormFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherHailFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherSnowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
