// Tweens: a thousand moving things advanced in one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

// 1,000 objects, each with an endless eased yoyo move: one Tween::Update is one frame.
void BM_ThousandTweensOneFrame(benchmark::State& state) {
  World::Get().Reset();
  for (int i = 0; i < 1000; ++i) {
    Object* o = World::Get().CreateObject("Mover");
    o->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
    Tween::LocalMove(o, {static_cast<float>(i), 5, 0}, 1.0f + 0.001f * static_cast<float>(i))
        .SetEase(Ease::InOutQuad)
        .SetLoops(-1, LoopType::Yoyo);
  }
  for (auto _ : state) {
    Tween::Update(1.0f / 60);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  World::Get().Reset();
}
BENCHMARK(BM_ThousandTweensOneFrame);

// The same thousand tweens as 100 endless sequences of ten (walks with turns and callbacks).
void BM_HundredSequencesOfTenOneFrame(benchmark::State& state) {
  World::Get().Reset();
  int calls = 0;
  for (int i = 0; i < 100; ++i) {
    Object* o = World::Get().CreateObject("Walker");
    Sequence s = Tween::NewSequence(o);
    for (int k = 0; k < 5; ++k) {
      s.Append(Tween::LocalMove(o, {static_cast<float>(k), 1, 0}, 0.4f).SetEase(Ease::InOutQuad));
      s.Append(Tween::LocalRotate(o, {0, 0, 90.0f * static_cast<float>(k)}, 0.2f));
    }
    s.AppendCallback([&calls] { ++calls; }).SetLoops(-1);
  }
  for (auto _ : state) {
    Tween::Update(1.0f / 60);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * 1000);
  World::Get().Reset();
}
BENCHMARK(BM_HundredSequencesOfTenOneFrame);

}  // namespace

BENCHMARK_MAIN();
