// Scene and template files, as the scene loader reads them: the text is parsed, its objects are
// built into the world (Awake, OnEnable) and given two frames (Start, the first updates). A text
// holding "objects" is read as a scene, anything else as a template. Templates the text names come
// from the game's own content. Any bytes must be refused or built without a crash.
#include <cstddef>
#include <cstdint>

#include "engine/core/json_text.h"
#include "engine/core/project.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzzing::Process::Get(), engine::Project::Get().Reload(), true);
  (void)ready;
  auto json = engine::ParseJsonText(fuzzing::Text(data, size), engine::JsonDepth::kScene);
  if (!json) return 0;
  auto& world = engine::World::Get();
  world.Reset();
  const bool isScene = json->is_object() && json->contains("objects");
  if (world.BuildFromJson(*json, isScene ? "scenes/Fuzz.json" : "templates/Fuzz.json", nullptr, !isScene)) {
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
  }
  world.Reset();
  return 0;
}
