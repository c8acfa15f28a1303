// Skeletal figures: 30 animals of 20 bones posed and turned into draw lists in one frame, against
// the same 600 pictures placed as plain sprites (one object each); and the same two drawn, whole
// frames into the headless (software) renderer at 1280 x 720.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace {

using namespace engine;

// Together with kBones this fixes the work at 30 x 20 = 600 pictures in all four benchmarks, so
// their items-per-second figures can be compared directly.
constexpr int kFigures = 30;
// Sets the bones in the JSON, the numbered picture files and the children of each plain animal, so
// the three stay in step when it changes.
constexpr int kBones = 20;

// A chain-and-branches figure of 20 bones, each with a picture, and a looping animation keying
// every bone (curved rotations, linear moves) with two events.
std::string FigureJson() {
  // The JSON is pieced together from fragments: brackets opened in one are closed in a later one,
  // so the pieces have to be changed together.
  std::string j = R"({"skeleton": {"height": 3}, "events": {"Step": {}}, "bones": [{"name": "b0"})";
  // The parent (i - 1) / 2 gives a binary tree: b1 and b2 hang from b0, b3 and b4 from b1, b19
  // from b9. A parent has a lower number than its children, so it is listed before them.
  for (int i = 1; i < kBones; ++i)
    j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
         R"(", "x": 0.3, "y": 0.1, "rotation": )" + std::to_string(i * 7) + "}";
  j += R"(], "slots": [)";
  for (int i = 0; i < kBones; ++i) {
    if (i) j += ", ";
    std::string n = std::to_string(i);
    // Each slot has a picture of its own, p0.svg to p19.svg; Content writes files under the same
    // names, relative to the same root.
    j += R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "a", "attachments": {"a": {"image": "skeletons/x/p)" +
         n + R"(.svg", "width": 0.5, "height": 0.3}}})";
  }
  j += R"(], "animations": {"swing": {"events": [{"time": 0.25, "name": "Step"}, {"time": 0.75, "name": "Step"}], "bones": {)";
  // Each track ends at 1 s with the value it had at 0 s (angle 0, no offset), so the loop wraps
  // round without a jump.
  for (int i = 0; i < kBones; ++i) {
    if (i) j += ", ";
    j += R"("b)" + std::to_string(i) +
         R"(": {"rotate": [{"time": 0, "angle": 0, "curve": [0.42, 0, 0.58, 1]}, {"time": 0.5, "angle": 12, "curve": [0.42, 0, 0.58, 1]}, {"time": 1, "angle": 0}],
                "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0.05, "y": 0.02}, {"time": 1, "x": 0, "y": 0}]})";
  }
  // Closes, from the inside out, the bones, the animation, the animations object and the root.
  j += "}}}}";
  return j;
}

// Writes the figure where the content root will find it.
struct Content {
  std::filesystem::path root;
  // The files are written before the root is switched and the project reloaded, because
  // project.json is looked for under the new root.
  Content() {
    root = std::filesystem::temp_directory_path() / "zoravel-anim-bench";
    std::filesystem::create_directories(root / "skeletons");
    FILE* f = std::fopen((root / "skeletons" / "figure.json").string().c_str(), "wb");
    std::string text = FigureJson();
    // A file that cannot be opened is passed over without an error here; the listing benchmark
    // finds a missing figure later through valid().
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    // Small pictures for every part.
    std::filesystem::create_directories(root / "skeletons" / "x");
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="30"><rect x="2" y="2" width="46" height="26" rx="8" )"
        R"(fill="#f4b942" stroke="#3a2a10" stroke-width="3"/></svg>)";
    // The loop runs one step past the last bone: at i = 20 it writes p.svg, the single picture
    // named by the plain sprite listing, after p0.svg to p19.svg.
    for (int i = 0; i <= kBones; ++i) {
      std::string name = i < kBones ? "p" + std::to_string(i) + ".svg" : "p.svg";
      if (FILE* p = std::fopen((root / "skeletons" / "x" / name).string().c_str(), "wb")) {
        std::fwrite(svg.data(), 1, svg.size(), p);
        std::fclose(p);
      }
    }
    if (FILE* p = std::fopen((root / "project.json").string().c_str(), "wb")) {
      const std::string project = R"({"scenes": [], "sortingLayers": ["Default"]})";
      std::fwrite(project.data(), 1, project.size(), p);
      std::fclose(p);
    }
    Assets::SetRoot(root);
    Project::Get().Reload();
  }
  ~Content() {
    // The error_code overload reports failure without throwing, which matters in a destructor. The
    // objects are function statics sharing one folder, so this runs at program exit, and a second
    // removal simply finds nothing.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// The library calls this function several times while it looks for a suitable iteration count. The
// static content is therefore written once, while the world and its figures are rebuilt on each
// call.
void BM_ThirtyFiguresPosedAndListed(benchmark::State& state) {
  static Content content;
  World::Get().Reset();
  SkeletonData::ClearCache();
  std::vector<SkeletonAnimation*> figures;
  for (int i = 0; i < kFigures; ++i) {
    Object* o = World::Get().CreateObject("Animal");
    o->transform().SetPosition({static_cast<float>(i), 0, 0});
    auto* f = o->AddComponent<SkeletonAnimation>();
    f->skeletonDataAsset = "skeletons/figure.json";
    f->animationName = "swing";
    f->SetAnimation(0, "swing", true);
    // The offset grows by 0.01 s per figure, so the last one starts 0.29 s into the one-second
    // swing and the figures sample different points of the curves.
    f->Advance(0.01f * static_cast<float>(i));  // out of step with each other
    figures.push_back(f);
  }
  // One check covers the herd, since the figures share one asset. After SkipWithError the timed
  // loop makes no iterations, so control falls through to the final Reset without a return.
  if (!figures[0]->valid()) state.SkipWithError("the figure did not load");
  std::vector<SkeletonDrawItem> items;
  // Room for one item per bone is taken up front, and clear() keeps the capacity, so the timed
  // loop does not measure the vector growing.
  items.reserve(kFigures * kBones);
  for (auto _ : state) {
    SkeletonAnimation::AdvanceAll(1.0f / 60);
    items.clear();
    for (auto* f : figures) f->CollectDrawItems(items);
    // Makes the compiler treat the list as used, so that filling it cannot be optimised away.
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * kFigures * kBones);
  World::Get().Reset();
}
BENCHMARK(BM_ThirtyFiguresPosedAndListed);

// The same 600 pictures as sprites: one object each, placed from its world transform.
void BM_SixHundredPlainSpritesListed(benchmark::State& state) {
  World::Get().Reset();
  std::vector<Object*> sprites;
  for (int i = 0; i < kFigures; ++i) {
    Object* animal = World::Get().CreateObject("Animal");
    animal->transform().SetPosition({static_cast<float>(i), 0, 0});
    for (int k = 0; k < kBones; ++k) {
      // The part is a child of its animal, so reading its world position, rotation and scale below
      // has to take the parent into account, as a bone does with its own parent.
      Object* part = World::Get().CreateObject("Part", &animal->transform());
      part->transform().SetLocalPosition({0.1f * static_cast<float>(k), 0.05f * static_cast<float>(k), 0});
      part->transform().SetLocalEulerAngles({0, 0, 7.0f * static_cast<float>(k)});
      sprites.push_back(part);
    }
  }
  // The items hold a pointer to this string, so it has to outlive them. Only the path is passed on
  // in this benchmark; no picture is drawn.
  const std::string image = "skeletons/x/p.svg";
  std::vector<SkeletonDrawItem> items;
  items.reserve(sprites.size());
  float w = 0.5f, h = 0.3f;
  for (auto _ : state) {
    items.clear();
    for (Object* s : sprites) {
      const Transform& t = s->transform();
      Vec3 p = t.position();
      Vec3 sc = t.lossyScale();
      SkeletonDrawItem it;
      it.image = &image;
      it.transform = Affine2D::FromTRS(p.x, p.y, t.rotation().ZDegrees(), sc.x, sc.y);
      it.width = w;
      it.height = h;
      // The corners lie around the origin, so the picture turns about its centre: with w = 0.5 and
      // h = 0.3 they run from (-0.25, -0.15) to (0.25, 0.15).
      const Vec2 local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
      for (int k = 0; k < 4; ++k) it.corners[k] = it.transform.Apply(local[k]);
      items.push_back(it);
    }
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sprites.size()));
  World::Get().Reset();
}
BENCHMARK(BM_SixHundredPlainSpritesListed);

// A world with a camera showing 10 units of height, drawn into a headless 1280 x 720 frame.
bool StartDrawing() {
  Screen::SetSize(1280, 720);
  // A failure returns before the camera is created, which is why the callers can leave without
  // calling StopDrawing.
  if (!RenderDevice::InitHeadless()) return false;
  SpriteCache::Clear();
  Object* cam = World::Get().CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  return true;
}

// Undoes StartDrawing in reverse: the objects go first, then the cached pictures, and the device
// last, while nothing drawn with it is left.
void StopDrawing() {
  World::Get().Reset();
  SpriteCache::Clear();
  RenderDevice::Shutdown();
}

void BM_ThirtyFiguresDrawnFrame(benchmark::State& state) {
  static Content content;
  World::Get().Reset();
  SkeletonData::ClearCache();
  if (!StartDrawing()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  for (int i = 0; i < kFigures; ++i) {
    Object* o = World::Get().CreateObject("Animal");
    // A grid of 6 columns and 5 rows that fits the 10-unit view: figure 0 stands at (-7.5, -3.5),
    // and figure 29, in column 5 and row 4, at (7.5, 3.7).
    o->transform().SetPosition({-7.5f + static_cast<float>(i % 6) * 3, -3.5f + static_cast<float>(i / 6) * 1.8f, 0});
    auto* f = o->AddComponent<SkeletonAnimation>();
    f->skeletonDataAsset = "skeletons/figure.json";
    f->animationName = "swing";
    f->SetAnimation(0, "swing", true);
    f->Advance(0.01f * static_cast<float>(i));
  }
  World::Get().Frame(1.0f / 60);  // pictures rasterised once, outside the timing
  for (auto _ : state) World::Get().Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kFigures * kBones);
  StopDrawing();
}
BENCHMARK(BM_ThirtyFiguresDrawnFrame)->Unit(benchmark::kMillisecond);

void BM_SixHundredSpritesDrawnFrame(benchmark::State& state) {
  // This benchmark can be run alone through a filter, so it makes its own content and does not
  // count on another one having written the pictures.
  static Content content;
  World::Get().Reset();
  if (!StartDrawing()) {
    state.SkipWithError("no headless renderer");
    return;
  }
  for (int i = 0; i < kFigures; ++i) {
    Object* animal = World::Get().CreateObject("Animal");
    // The same grid as for the skeletal figures, so both benchmarks spread their pictures over the
    // same part of the frame.
    animal->transform().SetPosition({-7.5f + static_cast<float>(i % 6) * 3, -3.5f + static_cast<float>(i / 6) * 1.8f, 0});
    for (int k = 0; k < kBones; ++k) {
      Object* part = World::Get().CreateObject("Part", &animal->transform());
      part->transform().SetLocalPosition({0.1f * static_cast<float>(k), 0.05f * static_cast<float>(k), 0});
      part->transform().SetLocalEulerAngles({0, 0, 7.0f * static_cast<float>(k)});
      auto* s = part->AddComponent<SpriteRenderer>();
      // Part k uses the picture and the size of bone k's slot, so both drawn benchmarks work with
      // the same 20 images.
      s->sprite = "skeletons/x/p" + std::to_string(k) + ".svg";
      s->size = {0.5f, 0.3f};
    }
  }
  // As with the figures, one frame is drawn before timing so that first-use work stays out of the
  // result.
  World::Get().Frame(1.0f / 60);
  for (auto _ : state) World::Get().Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kFigures * kBones);
  StopDrawing();
}
BENCHMARK(BM_SixHundredSpritesDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
