// A herd of animals with their state, voice and skeleton, one frame of the world at a time: waiting
// on the island (kinematic, no contacts), and free, each standing on the ground. 8 animals is a
// level; 100 and 1,000 show how the cost grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "game/animals/animal_state.h"
#include "game/sound/animal_sound_manager.h"

namespace {

using namespace engine;

// A figure of six bones with the six animations the animals play.
std::string FigureJson() {
  std::string j = R"({"skeleton": {"height": 2}, "bones": [{"name": "b0"})";
  // The five other bones all hang directly from b0, so this figure is a star one level deep.
  for (int i = 1; i < 6; ++i)
    j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b0", "x": 0.3, "y": 0.1})";
  j += R"(], "slots": [)";
  for (int i = 0; i < 6; ++i) {
    if (i) j += ", ";
    const std::string n = std::to_string(i);
    j += R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "a", "attachments": {"a": {"image": "skeletons/x/p.svg", "width": 0.5, "height": 0.3}}})";
  }
  j += R"(], "animations": {)";
  const char* names[] = {"swing", "swing blink", "fly", "fly blink", "happy", "underwater"};
  // The six animations differ only in name: each turns all six bones by the same keys, so the cost
  // of posing does not depend on which one an animal's state picks.
  for (int a = 0; a < 6; ++a) {
    if (a) j += ", ";
    j += std::string("\"") + names[a] + R"(": {"bones": {)";
    for (int i = 0; i < 6; ++i) {
      if (i) j += ", ";
      j += R"("b)" + std::to_string(i) + R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 8}, {"time": 1, "angle": 0}]})";
    }
    j += "}}";
  }
  // The animation and its bones are closed inside the loop; what is left here is the animations
  // object and the root.
  j += "}}";
  return j;
}

struct Content {
  std::filesystem::path root;
  Content() {
    root = std::filesystem::temp_directory_path() / "zoravel-animals-bench";
    std::filesystem::create_directories(root / "skeletons");
    FILE* f = std::fopen((root / "skeletons" / "animal.json").string().c_str(), "wb");
    const std::string text = FigureJson();
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    if (FILE* p = std::fopen((root / "project.json").string().c_str(), "wb")) {
      // Layer 8 and the Eyes and MainCamera tags are the ones Herd gives its objects, so the two
      // have to be changed together.
      const std::string project =
          R"({"scenes": [], "layers": {"0": "Default", "8": "Draggable"}, "tags": ["Untagged", "MainCamera", "Eyes"],)"
          R"( "sortingLayers": ["Default"], "physics": {"gravity": [0, -9.81]}})";
      std::fwrite(project.data(), 1, project.size(), p);
      std::fclose(p);
    }
    Assets::SetRoot(root);
    Project::Get().Reload();
    Audio::UseSilentOutput();
    Log::SetMinimumLevel(LogLevel::Warning);
  }
  ~Content() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// Builds the herd in the current world without clearing it, so the caller resets first. It returns
// only after the warm-up frames, which keeps setup and settling out of the timing.
void Herd(int count, bool free) {
  World& w = World::Get();
  Object* cam = w.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  auto* camera = cam->AddComponent<Camera>();
  Object* ground = w.CreateObject("Ground");
  ground->transform().SetPosition({static_cast<float>(count) * 1.5f, -1, 0});
  // The ground reaches past the herd at both ends: for 8 animals it is centred on x = 12 and 34
  // wide, from -5 to 29, while they stand from 0 to 21. Its top is at y = -0.5.
  ground->AddComponent<BoxCollider2D>()->size = {static_cast<float>(count) * 3 + 10, 1};
  for (int i = 0; i < count; ++i) {
    Object* o = w.CreateObject("Animal" + std::to_string(i));
    o->layer = 8;
    // Bodies 2 wide stand 3 apart, which leaves a gap of 1 between neighbours. Their undersides
    // start at -0.45, just 0.05 above the ground, so a freed animal has hardly any way to fall.
    o->transform().SetPosition({static_cast<float>(i) * 3, 0.05f, 0});
    o->AddComponent<Rigidbody2D>();
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->points = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}};
    auto* s = o->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = "skeletons/animal.json";
    o->AddComponent<AudioSource>();
    o->AddComponent<zoravel::AnimalState>();
    o->AddComponent<zoravel::AnimalSoundManager>()->mainCamera = camera;
    Object* eyes = w.CreateObject("Eyes", &o->transform());
    eyes->tag = "Eyes";
    eyes->transform().SetLocalPosition({0.8f, 0.3f, 0});
  }
  // The components get one frame in the world before the drag messages reach them.
  w.Frame(1.0f / 60);
  if (free)
    for (auto* a : w.FindObjectsOfType<zoravel::AnimalState>()) {
      // The drag starts and stops with no frame in between, so the animal is let go where it stood
      // instead of being moved.
      a->object().SendMessage("OnStartDrag");
      a->object().SendMessage("OnStopDrag");
    }
  // 120 frames are two seconds of game time. The waiting herd runs them too, so both variants are
  // timed at the same age.
  for (int i = 0; i < 120; ++i) w.Frame(1.0f / 60);  // settled on the ground
}

void BM_HerdFrame(benchmark::State& state) {
  // Built on the first call and kept for the six argument pairs; only the world is made anew for
  // each run.
  static Content content;
  World::Get().Reset();
  Herd(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) World::Get().Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(state.range(1) ? "free on the ground" : "waiting");
  World::Get().Reset();
}
// The first argument is the number of animals, the second 0 for waiting or 1 for free.
BENCHMARK(BM_HerdFrame)->ArgsProduct({{8, 100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
