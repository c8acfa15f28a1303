// Stacking costs as the herd grows: the boat's flood through the contacts (with its change
// notices), the stack counter's frame (count and drawing order by height), and a whole frame of
// the yard (physics included), for 8, 100 and 1,000 box animals standing in piles on one boat.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/drag/stack_counter.h"
#include "game/drag/stackable_updater.h"

namespace {

using namespace engine;
using zoravel::StackableUpdater;
using zoravel::StackCounter;

// The boat follows at most 20 contact points, so it reaches ten piles at most: the herd stands in
// up to ten piles, as tall as it takes.
constexpr int kMaxPiles = 10;

// What an animal does when told it is stacked: nothing here, but it hears it.
class StackEar : public Component {
 public:
  int changes = 0;
  void OnStartStackable() { ++changes; }
  void OnStopStackable() { ++changes; }
  void OnAllAnimalsStacked(Object*) { ++changes; }
};
ZV_COMPONENT(StackEar) {
  t.method("OnStartStackable", &StackEar::OnStartStackable);
  t.method("OnStopStackable", &StackEar::OnStopStackable);
  t.method("OnAllAnimalsStacked", &StackEar::OnAllAnimalsStacked);
}

struct Yard {
  StackableUpdater* boat = nullptr;
  StackCounter* counter = nullptr;
};

// n animals in piles of up to ten on one long boat, settled for a second of play.
Yard MakeYard(int n) {
  World& w = World::Get();
  w.Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  Physics2D::SetGravity({0, -9.81f});
  const int columns = n < kMaxPiles ? n : kMaxPiles;
  const int height = (n + columns - 1) / columns;
  const float width = 1.5f * static_cast<float>(columns) + 2;
  Yard y;
  Object* boat = w.CreateObject("Boat");
  boat->transform().SetPosition({width / 2, -0.5f, 0});
  auto* rb = boat->AddComponent<Rigidbody2D>();
  rb->bodyType = RigidbodyType2D::Kinematic;
  boat->AddComponent<BoxCollider2D>()->size = {width, 1};
  y.boat = boat->AddComponent<StackableUpdater>();
  y.boat->ImTheBoat = true;
  for (int i = 0; i < n; ++i) {
    Object* a = w.CreateObject("Animal");
    a->layer = 8;
    const int col = i / height, row = i % height;
    a->transform().SetPosition({1.5f + 1.5f * static_cast<float>(col), 0.5f + 1.01f * static_cast<float>(row), 0});
    a->AddComponent<Rigidbody2D>();
    a->AddComponent<BoxCollider2D>()->size = {1, 1};
    a->AddComponent<SpriteRenderer>();
    a->AddComponent<StackableUpdater>();
    a->AddComponent<StackEar>();
  }
  w.CreateObject("TextStacked");
  Object* finale = w.CreateObject("Finale");
  y.counter = finale->AddComponent<StackCounter>();
  y.counter->InDebug = false;
  finale->AddComponent<StackEar>();
  for (int i = 0; i < 60; ++i) w.Frame(1.0f / 60);
  return y;
}

void BM_StackFlood(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Yard y = MakeYard(n);
  for (auto _ : state) {
    y.boat->Recompute();
    benchmark::ClobberMemory();
  }
  state.counters["stacked"] = static_cast<double>(y.counter->CountStacked());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  World::Get().Reset();
}
BENCHMARK(BM_StackFlood)->Arg(8)->Arg(100)->Arg(1000)->Complexity();

void BM_StackCounterFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Yard y = MakeYard(n);
  for (auto _ : state) {
    y.counter->Update();
    benchmark::ClobberMemory();
  }
  state.counters["stacked"] = static_cast<double>(y.counter->CountStacked());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  World::Get().Reset();
}
BENCHMARK(BM_StackCounterFrame)->Arg(8)->Arg(100)->Arg(1000)->Complexity();

// The whole frame of the yard at rest (the piles asleep): physics, the flood and the counter.
void BM_YardFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MakeYard(n);
  for (auto _ : state) World::Get().Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
  World::Get().Reset();
}
BENCHMARK(BM_YardFrame)->Arg(8)->Arg(100)->Arg(1000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
