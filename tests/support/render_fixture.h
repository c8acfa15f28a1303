// A world that draws: a software renderer on a small screen, and helpers to read its pixels.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/core/registry.h"
#include "engine/image/codecs.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "support/world_fixture.h"

namespace testing_support {

struct Rgba {
  int r, g, b, a;
};

class RenderTest : public WorldTest {
 protected:
  explicit RenderTest(std::string assets = FixtureAssets(), int w = 160, int h = 90)
      : WorldTest(std::move(assets)), w_(w), h_(h) {}
  void SetUp() override {
    WorldTest::SetUp();
    engine::Screen::SetSize(w_, h_);
    engine::SpriteCache::Clear();
    ASSERT_TRUE(engine::RenderDevice::InitHeadless());
  }
  void TearDown() override {
    WorldTest::TearDown();
    engine::SpriteCache::Clear();
    engine::RenderDevice::Shutdown();
  }
  // Another screen size, for a subclass to set in its constructor.
  void Resize(int w, int h) { w_ = w, h_ = h; }
  // A camera at the origin showing 10 units of height (orthographic size 5).
  static engine::Camera* MakeCamera(engine::Color background = engine::Color::black()) {
    engine::Object* o = world().CreateObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().SetPosition({0, 0, -10});
    auto* cam = o->AddComponent<engine::Camera>();
    cam->backgroundColor = background;
    return cam;
  }
  // The pixel at screen point (x, y) counted from the bottom-left, as the game counts.
  static Rgba PixelAt(const engine::Bitmap& img, int x, int y) {
    const uint8_t* p = img.pixel(x, img.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
  }
  static engine::Bitmap Frame() {
    auto f = engine::RenderDevice::ReadFrame();
    EXPECT_TRUE(f.has_value());
    return f ? *f : engine::Bitmap{};
  }
  // Keeps a frame for a look by eye when ZORAVEL_TEST_PNG_DIR is set.
  static void Keep(const engine::Bitmap& img, const std::string& name) {
    const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR");
    if (!dir) return;
    if (auto png = engine::EncodePng(img)) engine::WriteFileAtomically(std::string(dir) + "/" + name + ".png", *png);
  }

 private:
  int w_, h_;
};

}  // namespace testing_support
