// Drawing at 1920x1080: a frame of 200 or 1,000 turned, half-transparent sprites plus a
// 1,000-triangle vertex-coloured mesh, drawn by the engine and by bare SDL calls drawing the same
// in the same run (software renderer; OpenGL too where a display is present, e.g. llvmpipe under
// Xvfb). Also: rasterising a 512 px SVG sprite, and capturing a 1080p frame and encoding it as
// JPEG against libjpeg-turbo's own encode of the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <turbojpeg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/project.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/image/codecs.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The view is 19.2 by 10.8 world units, so this size makes one unit 100 pixels in both drawers.
constexpr int kW = 1920, kH = 1080;

const char* kAnimalSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<ellipse cx="256" cy="300" rx="190" ry="150" fill="#f5b041" stroke="#3a2414" stroke-width="12"/>
<circle cx="256" cy="170" r="110" fill="#f8c471" stroke="#3a2414" stroke-width="12"/>
<circle cx="215" cy="150" r="30" fill="#fff" stroke="#3a2414" stroke-width="8"/><circle cx="222" cy="155" r="14" fill="#222"/>
<circle cx="300" cy="150" r="30" fill="#fff" stroke="#3a2414" stroke-width="8"/><circle cx="307" cy="155" r="14" fill="#222"/>
<path d="M210 215 q46 40 92 0" fill="none" stroke="#3a2414" stroke-width="10" stroke-linecap="round"/>
<g fill="#a04000"><circle cx="170" cy="300" r="24"/><circle cx="330" cy="340" r="30"/><circle cx="250" cy="380" r="20"/></g>
</svg>)";

// A content root of our own in a temporary folder.
struct Content {
  fs::path root;
  Content() {
    // mkdtemp writes the unique name over the X's in the string itself, so the pattern has to be a
    // modifiable string.
    std::string pattern = (fs::temp_directory_path() / "zoravel-render-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    fs::create_directories(root / "art");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the project is reloaded. The same holds for project.json below.
    std::ofstream(root / "art/animal.svg") << kAnimalSvg;
    std::ofstream(root / "project.json") << R"({"scenes": [], "sortingLayers": ["Default"]})";
    Assets::SetRoot(root);
    Project::Get().Reload();
  }
  ~Content() {
    // With an error code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};
// The folder is made on the first call and kept until the program exits, so repeated runs of a
// benchmark share it.
Content& TheContent() {
  static Content c;
  return c;
}

Bitmap Dot() {
  Bitmap img(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      // The centre is 47.5, between the two middle pixels, which makes the disc symmetrical. At
      // pixel (0, 47) the distance is about 0.99, opaque; at the corner (0, 0) it is about 1.4,
      // transparent.
      float dx = (x - 47.5f) / 48, dy = (y - 47.5f) / 48;
      float d = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = img.pixel(x, y);
      // The colour shades across the disc and stays within a byte: red runs from 120 to 215, green
      // from 200 down to 105.
      p[0] = static_cast<uint8_t>(120 + x), p[1] = static_cast<uint8_t>(200 - y), p[2] = 90;
      p[3] = d < 1 ? 255 : 0;
    }
  return img;
}

// The same scene for both drawers: sprites, then the mesh.
struct SceneData {
  struct Sprite {
    float x, y, size, angle;
  };
  std::vector<Sprite> sprites;
  std::vector<Vec3> meshVertices;
  std::vector<Color> meshColors;
  std::vector<int> meshTriangles;

  explicit SceneData(int count) {
    // The fixed seed gives both drawers the same sprites for the same count. The braces below
    // evaluate left to right, so the order of the random draws (x, y, size, angle) is fixed too.
    Random::Seed(7);
    for (int i = 0; i < count; ++i)
      sprites.push_back({Random::Range(-9.0f, 9.0f), Random::Range(-5.0f, 5.0f), Random::Range(0.6f, 1.6f),
                         Random::Range(0.0f, 360.0f)});
    // A strip of 1,000 triangles across the bottom of the view.
    for (int i = 0; i <= 500; ++i) {
      float x = -9.6f + 19.2f * static_cast<float>(i) / 500;
      // Each column adds its bottom vertex first and then its wavy top one, so even indices are
      // the bottom edge and odd ones the top. 501 columns give 1,002 vertices.
      meshVertices.push_back({x, -5.4f, 0});
      meshVertices.push_back({x, -2.0f + 0.3f * std::sin(static_cast<float>(i) * 0.2f), 0});
      meshColors.push_back({0.1f, 0.3f, 0.7f, 0.9f});
      meshColors.push_back({0.4f, 0.8f, 1.0f, 0.6f});
      // The last column has no neighbour to its right; a quad there would index past the vertices.
      if (i < 500) {
        // Two triangles join column i to the next: for i = 1 they are (2, 3, 4) and (3, 5, 4),
        // both wound the same way. 500 quads make the 1,000 triangles.
        int a = 2 * i;
        meshTriangles.insert(meshTriangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
      }
    }
  }
};

// Puts the scene into engine objects, with one texture shared by all the sprites. It resets the
// world first, so nothing from an earlier benchmark is drawn along.
void BuildWorld(const SceneData& d, const std::shared_ptr<Texture>& tex) {
  World& w = World::Get();
  w.Reset();
  Object* cam = w.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  // This is half the view's height: 10.8 units over 1,080 pixels, the scale BareSdlFrame works out
  // for itself.
  cam->AddComponent<Camera>()->orthographicSize = 5.4f;
  for (const auto& s : d.sprites) {
    Object* o = w.CreateObject("sprite");
    o->transform().SetPosition({s.x, s.y, 0});
    o->transform().SetEulerAngles({0, 0, s.angle});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetTexture(tex);
    r->size = {s.size, s.size};
    r->color = {1, 1, 1, 0.7f};
  }
  Object* m = w.CreateObject("mesh");
  auto* mr = m->AddComponent<MeshRenderer>();
  mr->vertices = d.meshVertices;
  mr->colors = d.meshColors;
  mr->triangles = d.meshTriangles;
  // Keeps the half-transparent mesh on top of the sprites, as in the bare drawing, where it is
  // drawn last.
  mr->sortingOrder = 1;
}

// The bare SDL program: the same picture straight into the renderer.
void BareSdlFrame(SDL_Renderer* r, SDL_Texture* tex, const SceneData& d) {
  const float ppu = kH / 10.8f;
  SDL_SetRenderDrawColor(r, 48, 76, 120, 255);
  SDL_RenderClear(r);
  // The engine sprites' alpha of 0.7 as a byte: 0.7 * 255 = 178.5, cut to 178.
  SDL_SetTextureAlphaMod(tex, 178);
  for (const auto& s : d.sprites) {
    // The origin moves from the middle of the view to the top left and y turns over: the point (0,
    // -2) lands at pixel (960, 740).
    float px = (s.x + 9.6f) * ppu, py = (5.4f - s.y) * ppu, size = s.size * ppu;
    SDL_FRect dst{px - size / 2, py - size / 2, size, size};
    // SDL turns clockwise for a positive angle, so the sign is changed to match the engine's
    // upward y axis. The null centre turns the sprite about the middle of its rectangle.
    SDL_RenderCopyExF(r, tex, nullptr, &dst, -s.angle, nullptr, SDL_FLIP_NONE);
  }
  // Built anew for each frame, so converting the vertices is part of the bare program's measured
  // time.
  std::vector<SDL_Vertex> v(d.meshVertices.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3& p = d.meshVertices[i];
    const Color& c = d.meshColors[i];
    v[i] = {{(p.x + 9.6f) * ppu, (5.4f - p.y) * ppu},
            {static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255), static_cast<Uint8>(c.b * 255),
             static_cast<Uint8>(c.a * 255)},
            {0, 0}};
  }
  SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), d.meshTriangles.data(),
                     static_cast<int>(d.meshTriangles.size()));
}

// An OpenGL window where a display exists; nullptr (and the benchmark skipped) otherwise.
SDL_Window* GlWindow() {
  // The lambda runs once and its result is kept, a null one included, so later calls neither retry
  // nor open a second window.
  static SDL_Window* window = [] () -> SDL_Window* {
    if (!getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // SDL reads the hint when a renderer is created, so it must be set before the device is
    // initialised for this window.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    return SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  }();
  return window;
}

bool UseDevice(bool gl) {
  Screen::SetSize(kW, kH);
  if (!gl) return RenderDevice::InitHeadless();
  SDL_Window* w = GlWindow();
  return w && RenderDevice::InitForWindow(w);
}

void EngineFrame(benchmark::State& state, bool gl) {
  TheContent();
  if (!UseDevice(gl)) {
    state.SkipWithError("no renderer (OpenGL needs a display)");
    return;
  }
  SceneData d(static_cast<int>(state.range(0)));
  BuildWorld(d, Texture::FromImage(Dot()));
  // One frame outside the timing takes the first-frame work out of the figures.
  World::Get().Frame(1.0f / 60);
  for (auto _ : state) {
    World::Get().Frame(1.0f / 60);
    // Hands SDL's queued commands to OpenGL without waiting for them to be drawn. BareFrame does
    // the same, so the two loops are timed alike.
    if (gl) SDL_RenderFlush(RenderDevice::sdl());
  }
  if (gl) {
    // Wait for the GPU (or llvmpipe) to finish what was queued.
    auto f = RenderDevice::ReadFrame();
    benchmark::DoNotOptimize(f);
  }
  // The world's sprites hold the texture, so they are let go while the renderer still exists.
  World::Get().Reset();
  RenderDevice::Shutdown();
}

void BareFrame(benchmark::State& state, bool gl) {
  if (!UseDevice(gl)) {
    state.SkipWithError("no renderer (OpenGL needs a display)");
    return;
  }
  SceneData d(static_cast<int>(state.range(0)));
  auto tex = Texture::FromImage(Dot());
  // Borrowed from tex, which has to outlive the loop and is then released before the renderer
  // shuts down.
  SDL_Texture* t = tex->sdl();
  for (auto _ : state) {
    BareSdlFrame(RenderDevice::sdl(), t, d);
    if (gl) SDL_RenderFlush(RenderDevice::sdl());
  }
  tex.reset();
  RenderDevice::Shutdown();
}

void BM_EngineFrameSoftware(benchmark::State& s) { EngineFrame(s, false); }
void BM_BareSdlFrameSoftware(benchmark::State& s) { BareFrame(s, false); }
void BM_EngineFrameOpenGL(benchmark::State& s) { EngineFrame(s, true); }
void BM_BareSdlFrameOpenGL(benchmark::State& s) { BareFrame(s, true); }
// The argument is the number of sprites; the mesh stays at 1,000 triangles in both sizes.
BENCHMARK(BM_EngineFrameSoftware)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlFrameSoftware)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrameOpenGL)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlFrameOpenGL)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SvgRasterise512(benchmark::State& state) {
  TheContent();
  for (auto _ : state) {
    SpriteCache::Clear();  // no step kept: each round rasterises anew
    // Rasterised from the file that TheContent wrote, at the SVG's own 512 pixel size.
    auto t = SpriteCache::Get("art/animal.svg", 512);
    if (!t) state.SkipWithError("the SVG did not rasterise");
    benchmark::DoNotOptimize(t);
  }
  SpriteCache::Clear();
}
BENCHMARK(BM_SvgRasterise512)->Unit(benchmark::kMillisecond);

// A busy 1080p frame, drawn once.
struct DrawnFrame {
  DrawnFrame() {
    TheContent();
    Screen::SetSize(kW, kH);
    RenderDevice::InitHeadless();
    SceneData d(400);
    BuildWorld(d, Texture::FromImage(Dot()));
    World::Get().Frame(1.0f / 60);
  }
};

void BM_CaptureAndJpeg1080(benchmark::State& state) {
  // The harness may call this function several times while it settles on an iteration count; the
  // static keeps the scene from being built and drawn again on each call.
  static DrawnFrame frame;
  for (auto _ : state) {
    auto img = RenderDevice::ReadFrame();
    // A failed capture also leaves jpg empty, so one check covers both steps. Reading the frame
    // back is timed here together with the encoding.
    auto jpg = img ? EncodeJpeg(*img, 90) : std::nullopt;
    if (!jpg) state.SkipWithError("capture failed");
    benchmark::DoNotOptimize(jpg);
  }
}
BENCHMARK(BM_CaptureAndJpeg1080)->Unit(benchmark::kMillisecond);

void BM_TurbojpegOwnEncode1080(benchmark::State& state) {
  static DrawnFrame frame;
  // Read once before the loop, so that the encoding alone is timed, unlike in
  // BM_CaptureAndJpeg1080.
  auto img = RenderDevice::ReadFrame();
  if (!img) {
    state.SkipWithError("no frame");
    return;
  }
  tjhandle tj = tjInitCompress();
  for (auto _ : state) {
    // Starting from null lets the library allocate the output buffer, which is why tjFree has to
    // release it in every round.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The pitch of 0 means tightly packed rows, here 1920 * 4 = 7,680 bytes. The quality of 90 is
    // the one the engine's encoder is given above.
    tjCompress2(tj, img->rgba.data(), img->width, 0, img->height, TJPF_RGBA, &out, &size, TJSAMP_420, 90, TJFLAG_FASTDCT);
    benchmark::DoNotOptimize(out);
    tjFree(out);
  }
  tjDestroy(tj);
}
BENCHMARK(BM_TurbojpegOwnEncode1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
