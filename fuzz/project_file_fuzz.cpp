// Project settings (project.json): the file is read from a content root of its own and every
// question the engine asks of it is asked, then three boxes fall for a few frames in a physics world made from its settings. Any
// bytes must give settings (the defaults where the file says nothing usable) without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto root = (fuzzing::Process::Get(), fuzzing::Process::Folder() / "content");
  static const bool ready = (std::filesystem::create_directories(root), engine::Assets::SetRoot(root), true);
  (void)ready;
  if (!fuzzing::WriteFile(root / "project.json", fuzzing::Text(data, size))) return 0;
  auto& project = engine::Project::Get();
  project.Reload();
  for (const auto& scene : project.scenes()) (void)project.HasScene(scene);
  for (int layer = -1; layer <= 32; ++layer) (void)project.LayerFromName(project.LayerName(layer));
  for (const auto& tag : project.tags()) (void)project.HasTag(tag);
  (void)project.sortingLayers().size();
  auto& world = engine::World::Get();  // the physics system reads its settings at each reset
  world.Reset();
  for (int layer : {0, 8, 31}) {  // three falling boxes on layers the settings may pair
    engine::Object* box = world.CreateObject("Box");
    box->layer = layer;
    box->transform().SetPosition({static_cast<float>(layer) * 0.1f, static_cast<float>(layer) * 0.5f, 0});
    box->AddComponent<engine::Rigidbody2D>();
    box->AddComponent<engine::BoxCollider2D>();
  }
  for (int i = 0; i < 5; ++i) world.Frame(1.0f / 60.0f);
  world.Reset();
  return 0;
}
