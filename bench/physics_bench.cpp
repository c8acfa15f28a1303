// One physics step of a world of columns of boxes resting on a floor (every box in contact), through
// the engine (transform sync, shape checks, contact diff and events included) and in a bare Box2D
// world of the same bodies, in the same run: the ratio is the engine's overhead.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kBox = 0.5f;

// Columns of boxes: 6 columns for 30 bodies, 30 for 300.
void Layout(int n, int i, float& x, float& y) {
  int columns = n <= 30 ? 6 : 30;
  int col = i % columns, row = i / columns;
  x = -float(columns) * 0.4f + float(col) * 0.8f;
  y = -4.0f + kBox / 2 + float(row) * kBox * 1.001f;
}

void SettleEngine(int n) {
  engine::World::Get().Reset();
  engine::Physics2D::SetSleepingAllowed(false);
  engine::Object* floor = engine::World::Get().CreateObject("Floor");
  floor->transform().SetPosition({0, -4.5f, 0});
  floor->AddComponent<engine::BoxCollider2D>()->size = {40, 1};
  for (int i = 0; i < n; ++i) {
    float x, y;
    Layout(n, i, x, y);
    engine::Object* o = engine::World::Get().CreateObject("Box");
    o->transform().SetPosition({x, y, 0});
    o->AddComponent<engine::Rigidbody2D>();
    o->AddComponent<engine::BoxCollider2D>()->size = {kBox, kBox};
  }
  for (int i = 0; i < 60; ++i) engine::Physics2D::Simulate(kStep);
}

void BM_EngineStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SettleEngine(n);
  for (auto _ : state) engine::Physics2D::Simulate(kStep);
  state.SetItemsProcessed(state.iterations() * n);
  engine::World::Get().Reset();
}

void BM_BareBox2DStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  b2World world({0, -9.81f});
  world.SetAllowSleeping(false);
  b2BodyDef fd;
  fd.position = {0, -4.5f};
  b2PolygonShape floorShape;
  floorShape.SetAsBox(20, 0.5f);
  world.CreateBody(&fd)->CreateFixture(&floorShape, 0);
  b2PolygonShape box;
  box.SetAsBox(kBox / 2, kBox / 2);
  for (int i = 0; i < n; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    Layout(n, i, d.position.x, d.position.y);
    b2Body* b = world.CreateBody(&d);
    b2FixtureDef f;
    f.shape = &box;
    f.density = 1;
    f.friction = 0.4f;
    b->CreateFixture(&f);
    b2MassData md;
    b->GetMassData(&md);
    md.I *= 1 / md.mass;  // the engine's explicit default mass of 1, inertia scaled alike
    md.mass = 1;
    b->SetMassData(&md);
  }
  for (int i = 0; i < 60; ++i) world.Step(kStep, 8, 3);
  for (auto _ : state) world.Step(kStep, 8, 3);
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_EngineStep)->Arg(30)->Arg(300);
BENCHMARK(BM_BareBox2DStep)->Arg(30)->Arg(300);
BENCHMARK_MAIN();
