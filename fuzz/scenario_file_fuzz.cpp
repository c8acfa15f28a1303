// Scenario files, as the headless runner reads them: the text is parsed and, when it is a
// scenario, played on the "FakeLevel1" scene for at most 60 frames (fingers, glides, shots, scene
// loads, messages). Any bytes must be refused or played without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/json_text.h"
#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "fuzz/fuzz_support.h"

namespace {
constexpr int kMaxFrames = 60;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzzing::PlayingSetUp();
  if (!ready) return 0;
  auto json = engine::ParseJsonText(fuzzing::Text(data, size), engine::JsonDepth::kScenario);
  if (!json) return 0;
  std::string error;
  auto scenario = engine::Scenario::Parse(*json, error);
  if (!scenario) return 0;
  auto& world = engine::World::Get();
  world.Reset();
  if (!world.LoadSceneNow("FakeLevel1")) return 0;
  engine::ScenarioPlayer player(std::move(*scenario), fuzzing::Process::Folder() / "shots");
  for (int i = 0; i < kMaxFrames && player.BeforeFrame(); ++i) {
    world.Frame(1.0f / 60.0f);
    player.AfterFrame();
  }
  world.Reset();
  engine::Input::Reset();
  return 0;
}
