// The picture flow's costs: a level snapshot of 30 marked objects, writing and reading its state
// file, and a picture from capture to stored (capture, JPEG, file, slot, state file) against
// libjpeg-turbo's own encode of the same frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include <turbojpeg.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/image/codecs.h"
#include "engine/image/image_saver.h"
#include "engine/image/screen_capture.h"
#include "engine/input/screen.h"
#include "engine/render/render_device.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/loadable_objects.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/storage_keys.h"

namespace {

struct Setup {
  Setup() {
    folder = std::filesystem::temp_directory_path() / "zoravel-bench-pictures";
    std::filesystem::remove_all(folder);
    engine::DataFolder::SetRoot(folder);
    engine::KeyValueStore::ResetInstance();
    engine::Assets::SetRoot(ZORAVEL_ASSETS_DIR);
    engine::Project::Get().Reload();
    engine::Audio::UseSilentOutput();
  }
  ~Setup() {
    engine::World::Get().Reset();
    engine::KeyValueStore::ResetInstance();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

void MarkThirty() {
  for (int i = 0; i < 30; ++i) {
    engine::Object* o = engine::World::Get().CreateObject("Animal " + std::to_string(i));
    o->transform().SetPosition({static_cast<float>(i) * 1.5f, 0.25f * i, 0});
    o->AddComponent<zoravel::LoadablePositionalObject>();
  }
}

void BM_SnapshotOfThirtyMarkedObjects(benchmark::State& state) {
  Setup s;
  MarkThirty();
  for (auto _ : state) benchmark::DoNotOptimize(zoravel::GameStateManager::SavedGameState());
}
BENCHMARK(BM_SnapshotOfThirtyMarkedObjects);

void BM_WriteAndReadTheStateFile(benchmark::State& state) {
  Setup s;
  MarkThirty();
  zoravel::GameState snapshot = zoravel::GameStateManager::SavedGameState();
  auto& manager = zoravel::GameStateManager::Instance();
  for (auto _ : state) {
    std::string path = zoravel::GameStateManager::SaveGameState("picture0Key", snapshot, false, "Savana");
    manager.LoadGameStateAtPath(path);
    benchmark::DoNotOptimize(manager.currentGameState);
  }
}
BENCHMARK(BM_WriteAndReadTheStateFile)->Unit(benchmark::kMillisecond);

// Savana drawn at 1920x1080 in the headless renderer, settled for half a second; false without one.
bool StartSavanaAt1080p(benchmark::State& state) {
  engine::Screen::SetSize(1920, 1080);
  if (!engine::RenderDevice::InitHeadless()) {
    state.SkipWithError("no renderer");
    return false;
  }
  engine::World::Get().LoadSceneNow("Savana");
  for (int i = 0; i < 30; ++i) engine::World::Get().Frame(1.0f / 60);
  return true;
}

void StopRendering() {
  engine::World::Get().Reset();
  engine::RenderDevice::Shutdown();
  engine::Screen::SetSize(1280, 720);
}

// A captured 1920x1080 Savana frame encoded, written (synced), stored in a slot with its state
// file; the drawing of the frame itself is not counted.
void BM_PictureTakenToStored(benchmark::State& state) {
  Setup s;
  if (!StartSavanaAt1080p(state)) return;
  std::chrono::steady_clock::duration mainThread{};
  for (auto _ : state) {
    state.PauseTiming();
    engine::KeyValueStore::Instance().DeleteAll();  // a free slot every time
    engine::Bitmap shot;
    engine::ScreenCapture::Request([&shot](const engine::Bitmap& b) { shot = b; });
    engine::World::Get().Frame(1.0f / 60);
    state.ResumeTiming();
    zoravel::PictureRequest request{std::make_shared<zoravel::GameState>(zoravel::GameStateManager::SavedGameState()),
                                    false, "Savana"};
    // The main thread's share: the request, then each delivery of a finished stage (the waits in
    // between are the worker's, while the game goes on drawing frames).
    auto t0 = std::chrono::steady_clock::now();
    zoravel::PictureRegistry::Save(shot, "Bench", request);
    mainThread += std::chrono::steady_clock::now() - t0;
    while (engine::ImageSaver::pendingCount() > 0) {
      engine::ImageSaver::WaitIdle();
      t0 = std::chrono::steady_clock::now();
      engine::ImageSaver::DeliverCompletions();
      mainThread += std::chrono::steady_clock::now() - t0;
    }
  }
  state.counters["main_thread_ms"] =
      std::chrono::duration<double, std::milli>(mainThread).count() / static_cast<double>(state.iterations());
  StopRendering();
}
BENCHMARK(BM_PictureTakenToStored)->Unit(benchmark::kMillisecond);

// libjpeg-turbo encoding the same Savana frame by itself (quality 90), for comparison.
void BM_LibjpegTurboOwnEncode(benchmark::State& state) {
  engine::Bitmap frame;
  {
    Setup s;
    if (!StartSavanaAt1080p(state)) return;
    engine::ScreenCapture::Request([&frame](const engine::Bitmap& b) { frame = b; });
    engine::World::Get().Frame(1.0f / 60);
    StopRendering();
  }
  tjhandle tj = tjInitCompress();
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, frame.rgba.data(), frame.width, 0, frame.height, TJPF_RGBA, &out, &size, TJSAMP_420, 90, 0);
    benchmark::DoNotOptimize(size);
    tjFree(out);
  }
  tjDestroy(tj);
}
BENCHMARK(BM_LibjpegTurboOwnEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
