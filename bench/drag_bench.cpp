// The drag driver with ten fingers down, each dragging its own crate: its per-frame touch handling,
// its per-step steering, and one whole physics step of that scene (the hinges re-made as the pins
// slide towards the crates' centres).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/drag/drag_rigid_body_2d.h"

namespace {

constexpr int kFingers = 10;

// Rebuilds the whole scene from a reset world and hands back the driver with ten fingers pressed
// and moved. The world owns the driver, so the pointer holds until the next Reset.
zoravel::DragRigidBody2D* TenDrags() {
  using namespace engine;
  World::Get().Reset();
  Input::Reset();
  Assets::SetRoot(ZORAVEL_ASSETS_DIR);
  Project::Get().Reload();
  SceneFile::ClearCache();
  Screen::SetSize(1280, 720);
  Object* cam = World::Get().CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  auto* driver = cam->AddComponent<zoravel::DragRigidBody2D>();
  Object* floor = World::Get().CreateObject("Floor");
  floor->transform().SetPosition({0, -4.5f, 0});
  // The floor's top is at -4.5 + 0.5 = -4, and its 18 units of width reach past the outermost
  // crates at x = -7.2 and 7.2.
  floor->AddComponent<BoxCollider2D>()->size = {18, 1};
  for (int i = 0; i < kFingers; ++i) {
    Object* o = World::Get().CreateObject("Crate " + std::to_string(i));
    o->layer = 8;
    o->transform().SetPosition({-7.2f + 1.6f * float(i), -3.5f, 0});
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<BoxCollider2D>();
  }
  World::Get().Frame(1.0f / 60);
  // World units become pixels at 72 a unit around the middle of the screen, y counted upwards:
  // crate 0 at (-7.2, -3.5) gives (121.6, 108), and the extra 10 pixels put the finger at 131.6,
  // off the crate's centre.
  for (int i = 0; i < kFingers; ++i) Input::FingerDown(i, {640 + 72 * (-7.2f + 1.6f * float(i)) + 10, 360 - 72 * 3.5f});
  World::Get().Frame(1.0f / 60);
  // The press and the move get a frame each, so the driver meets them as separate events. The
  // fingers now stand above the crates' centres, without the 10 pixel offset.
  for (int i = 0; i < kFingers; ++i) Input::FingerMove(i, {640 + 72 * (-7.2f + 1.6f * float(i)), 400});
  World::Get().Frame(1.0f / 60);
  return driver;
}

void BM_DriverFrameTenFingersMoving(benchmark::State& state) {
  auto* driver = TenDrags();
  // 20 pixels above the last position, so this is a real move. No world frame runs in the timed
  // loop, which is why the input frame is begun by hand.
  for (int i = 0; i < kFingers; ++i) engine::Input::FingerMove(i, {640 + 72 * (-7.2f + 1.6f * float(i)), 420});
  engine::Input::BeginFrame();  // every touch is in its moved phase from here on
  for (auto _ : state) driver->Update();
  state.counters["drags"] = double(driver->drags.size());
  engine::World::Get().Reset();
}

void BM_DriverSteeringStepTenFingers(benchmark::State& state) {
  auto* driver = TenDrags();
  for (auto _ : state) driver->FixedUpdate();
  // Read before Reset, which takes the driver away with the world.
  state.counters["drags"] = double(driver->drags.size());
  engine::World::Get().Reset();
}

void BM_PhysicsStepWithTenDrags(benchmark::State& state) {
  auto* driver = TenDrags();
  for (auto _ : state) {
    // Steering comes before the step, so each 0.02 s step works on freshly steered bodies.
    driver->FixedUpdate();
    engine::Physics2D::Simulate(0.02f);
  }
  state.counters["drags"] = double(driver->drags.size());
  engine::World::Get().Reset();
}

}  // namespace

BENCHMARK(BM_DriverFrameTenFingersMoving);
BENCHMARK(BM_DriverSteeringStepTenFingers);
BENCHMARK(BM_PhysicsStepWithTenDrags);
BENCHMARK_MAIN();
