// The main menu and its words.
//
//   MenuHerdFrame1080p/<drawn>  one frame of "MainMenu" on its herd page, every menu animal swaying
//       and blinking, at 1920x1080: logic only (0), or logic and the software renderer's drawing,
//       finished each frame (1). Counters: draws and fill per frame.
//   MenuPageFrame1080p  the same on the first page, for comparison.
//   TextLookup/<language>  one key looked up in the language's table (the tables are read once
//       and kept), over every key of the English table in turn.
//
// Content comes from the game's assets; saved data goes to a temporary folder and sound to the
// silent output.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "game_content.h"

#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/draw.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "game/grownup/localise_text.h"
#include "game/menu/select_level.h"
#include "game/menu/menu_animal_manager.h"

#include <nlohmann/json.hpp>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

bool LoadMenu(int page) {
  static bench_support::GameContent content("menu-bench");
  World& w = World::Get();
  w.Reset();
  Input::Reset();
  SceneFile::ClearCache();
  Screen::SetSize(1920, 1080);
  if (!w.LoadSceneNow("MainMenu")) return false;
  for (int i = 0; i < 30; ++i) w.Frame(kDt);
  auto* select = w.FindObjectOfType<zoravel::SelectLevel>();
  if (!select) return false;
  select->ShowPage(page);
  for (int i = 0; i < 120; ++i) w.Frame(kDt);
  return true;
}

void Frame(bool drawn) {
  World::Get().Frame(kDt);
  if (!drawn) return;
  RenderDevice::Finish();
  RenderDevice::Present();
}

void TimeMenu(benchmark::State& state, int page, bool drawn) {
  SpriteCache::Clear();
  if (!RenderDevice::InitHeadless()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  if (!LoadMenu(page)) {
    state.SkipWithError("the menu did not load");
    RenderDevice::Shutdown();
    return;
  }
  for (int i = 0; i < 60; ++i) Frame(drawn);
  Draw::ResetCounters();
  for (auto _ : state) Frame(drawn);
  const double frames = static_cast<double>(state.iterations());
  state.counters["animals"] = static_cast<double>(World::Get().FindObjectsOfType<zoravel::MenuAnimalManager>().size());
  if (drawn) {
    state.counters["draws_per_frame"] = Draw::drawCallCount() / frames;
    state.counters["fill_screens"] =
        Draw::pixelsDrawn() / frames / (static_cast<double>(RenderDevice::width()) * RenderDevice::height());
  }
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}

constexpr int kHerdPage = 4;

void BM_MenuHerdFrame1080p(benchmark::State& state) { TimeMenu(state, kHerdPage, state.range(0) != 0); }
BENCHMARK(BM_MenuHerdFrame1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuPageFrame1080p(benchmark::State& state) { TimeMenu(state, 0, true); }
BENCHMARK(BM_MenuPageFrame1080p)->Unit(benchmark::kMicrosecond);

void BM_TextLookup(benchmark::State& state) {
  static bench_support::GameContent content("menu-bench-words");
  using Code = zoravel::LocaliseText::LanguageCode;
  const Code codes[] = {Code::en, Code::jp, Code::ru};
  const Code code = codes[state.range(0)];
  std::vector<std::string> keys;
  std::ifstream in(std::string(ZORAVEL_ASSETS_DIR) + "/strings/Localizable_en.json");
  const auto table = nlohmann::json::parse(in, nullptr, false);
  if (table.is_object() && table.contains("infos"))
    for (const auto& info : table["infos"])
      if (info.contains("key") && info["key"].is_string()) keys.push_back(info["key"].get<std::string>());
  if (keys.empty()) {
    state.SkipWithError("no keys in the English table");
    return;
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(zoravel::LocaliseText::TextForLanguageCode(code, keys[i++ % keys.size()]));
  state.SetLabel(zoravel::LocaliseText::TableFor(code));
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_TextLookup)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
