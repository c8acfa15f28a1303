// The picture flow's costs: a level snapshot of 30 marked objects, writing and reading its state
// file, and a picture from capture to stored (capture, JPEG, file, slot, state file) against
// libjpeg-turbo's own encode of the same frame (tjCompress2 with the game's flags: 4:2:0,
// quality 90, fast DCT). The picture's case reports, side by side, the main thread's share of it
// (main_thread_ms: the request and the deliveries of its finished stages, wall time, and
// main_thread_cpu_ms, its own processor time; the encoding and the writing run on the worker) and
// tjCompress2 of that frame (tj_compress_ms), with their ratio. On a shared machine a sync can take
// ten times its usual time now and then, and one such picture moves the mean: both cases also
// report the median of their rounds (median_ms; the picture's case also its tjCompress2's,
// tj_median_ms, and the median of the two's ratio round by round, median_per_tj).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
#include "engine/render/texture.h"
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
// The main thread's own processor time (what it spends, whatever else the machine runs).
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double MedianMs(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_PictureTakenToStored(benchmark::State& state) {
  Setup s;
  if (!StartSavanaAt1080p(state)) return;
  std::chrono::steady_clock::duration mainThread{}, request{}, tj{};
  double mainCpu = 0;
  std::vector<double> rounds, tjRounds, perTj;
  tjhandle encoder = tjInitCompress();
  for (auto _ : state) {
    state.PauseTiming();
    engine::KeyValueStore::Instance().DeleteAll();  // a free slot every time
    // and the name free too: the pictures of earlier rounds would make the name search longer
    // with every round, as no gallery of ten pictures does.
    for (const auto& entry : std::filesystem::directory_iterator(s.folder))
      if (entry.path().extension() == ".jpg" || entry.path().extension() == ".json") std::filesystem::remove(entry.path());
    // As the picture maker does: the captured frame is handed over to the photo frame's texture.
    std::shared_ptr<engine::Texture> shown;
    engine::ScreenCapture::Request([&shown](engine::Bitmap&& b) { shown = engine::Texture::FromImage(std::move(b)); });
    engine::World::Get().Frame(1.0f / 60);
    // libjpeg-turbo by itself on the same frame, for the side-by-side figure.
    {
      const engine::Bitmap& frame = shown->image();
      unsigned char* out = nullptr;
      unsigned long size = 0;
      auto t0 = std::chrono::steady_clock::now();
      tjCompress2(encoder, frame.rgba.data(), frame.width, 0, frame.height, TJPF_RGBA, &out, &size, TJSAMP_420, 90,
                  TJFLAG_FASTDCT);
      const auto took = std::chrono::steady_clock::now() - t0;
      tj += took;
      tjRounds.push_back(Ms(took));
      tjFree(out);
    }
    state.ResumeTiming();
    const auto roundStart = std::chrono::steady_clock::now();
    zoravel::PictureRequest picture{std::make_shared<zoravel::GameState>(zoravel::GameStateManager::SavedGameState()),
                                    false, "Savana"};
    // The main thread's share: the request, then each delivery of a finished stage (the waits in
    // between are the worker's, while the game goes on drawing frames).
    double c0 = ThreadCpuMs();
    auto t0 = std::chrono::steady_clock::now();
    zoravel::PictureRegistry::Save(shown->sharedImage(), "Bench", picture);
    request += std::chrono::steady_clock::now() - t0;
    mainThread += std::chrono::steady_clock::now() - t0;
    mainCpu += ThreadCpuMs() - c0;
    while (engine::ImageSaver::pendingCount() > 0) {
      engine::ImageSaver::WaitIdle();
      c0 = ThreadCpuMs();
      t0 = std::chrono::steady_clock::now();
      engine::ImageSaver::DeliverCompletions();
      mainThread += std::chrono::steady_clock::now() - t0;
      mainCpu += ThreadCpuMs() - c0;
    }
    rounds.push_back(Ms(std::chrono::steady_clock::now() - roundStart));
    perTj.push_back(tjRounds.back() > 0 ? rounds.back() / tjRounds.back() : 0);
  }
  tjDestroy(encoder);
  const double n = static_cast<double>(state.iterations());
  const double mainMs = std::chrono::duration<double, std::milli>(mainThread).count() / n;
  const double tjMs = std::chrono::duration<double, std::milli>(tj).count() / n;
  state.counters["main_thread_ms"] = mainMs;
  state.counters["main_thread_cpu_ms"] = mainCpu / n;
  state.counters["request_ms"] = std::chrono::duration<double, std::milli>(request).count() / n;
  state.counters["tj_compress_ms"] = tjMs;
  state.counters["main_thread_per_tj"] = tjMs > 0 ? mainMs / tjMs : 0;
  state.counters["median_ms"] = MedianMs(rounds);
  state.counters["tj_median_ms"] = MedianMs(tjRounds);
  state.counters["median_per_tj"] = MedianMs(perTj);
  StopRendering();
}
BENCHMARK(BM_PictureTakenToStored)->Unit(benchmark::kMillisecond);

// libjpeg-turbo encoding the same Savana frame by itself with the game's flags, for comparison.
void BM_LibjpegTurboOwnEncode(benchmark::State& state) {
  engine::Bitmap frame;
  {
    Setup s;
    if (!StartSavanaAt1080p(state)) return;
    engine::ScreenCapture::Request([&frame](engine::Bitmap&& b) { frame = std::move(b); });
    engine::World::Get().Frame(1.0f / 60);
    StopRendering();
  }
  tjhandle tj = tjInitCompress();
  std::vector<double> rounds;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, frame.rgba.data(), frame.width, 0, frame.height, TJPF_RGBA, &out, &size, TJSAMP_420, 90, TJFLAG_FASTDCT);
    benchmark::DoNotOptimize(size);
    tjFree(out);
    rounds.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }
  tjDestroy(tj);
  state.counters["median_ms"] = MedianMs(rounds);
}
BENCHMARK(BM_LibjpegTurboOwnEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
