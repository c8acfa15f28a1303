// Headless frames are rasterised only when something reads them: the calls of a frame nobody reads
// are dropped at the next one, and a frame that is read comes out exactly as drawing every frame
// at once gives it, with what drawing itself keeps up to date (text, particles, caches) running
// every frame either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/image/screen_capture.h"
#include "engine/render/draw_queue.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;

namespace {

class FrameReading : public RenderTest {
 protected:
  // A small moving scene: a sprite gliding across, a spinning mesh, a line, particles and a text
  // whose words change, so every frame differs from the last.
  void Build() {
    MakeCamera({0.2f, 0.3f, 0.4f, 1});
    Object* s = world().CreateObject("red");
    sprite_ = s->AddComponent<SpriteRenderer>();
    sprite_->sprite = "art/red.svg";
    sprite_->size = {3, 3};
    Object* m = world().CreateObject("mesh");
    mesh_ = m->AddComponent<MeshRenderer>();
    mesh_->vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    mesh_->colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 0.5f}, Color{0, 0, 1, 1}};
    mesh_->triangles = {0, 1, 2};
    mesh_->sortingOrder = 1;
    auto* line = world().CreateObject("line")->AddComponent<LineRenderer>();
    line->positions = {{-7, -3, 0}, {0, 2, 0}, {7, -3, 0}};
    line->startWidth = 0.3f;
    line->endColor = Color{1, 1, 0, 0.6f};
    line->sortingOrder = 2;
    Object* p = world().CreateObject("sparks");
    p->transform().SetPosition({-3, -2, 0});
    auto* sparks = p->AddComponent<ParticleSystem>();
    sparks->rateOverTime = 40;
    sparks->startLifetime = 0.5f;
    sparks->startSpeed = 4;
    sparks->startSize = 0.4f;
    sparks->sortingOrder = 3;
    text_ = world().CreateObject("label")->AddComponent<TextMesh>();
    text_->text = "one";
    text_->sortingOrder = 4;
  }
  void Step(int frame) {
    sprite_->transform().SetPosition({-9 + 0.3f * static_cast<float>(frame), 1, 0});
    mesh_->transform().SetRotation(Quat::FromZ(7.0f * static_cast<float>(frame)));
    text_->text = frame < 20 ? "one" : "two words";
    world().Frame(1.0f / 60.0f);
  }
  // The frames that are read, from a fresh scene played for 40 frames.
  std::vector<Bitmap> Play(bool onlyRead, const std::vector<int>& read) {
    world().Reset();
    SpriteCache::Clear();
    RenderDevice::SetDrawOnlyReadFrames(onlyRead);
    Random::Seed(7);
    Build();
    std::vector<Bitmap> out;
    for (int f = 0; f < 40; ++f) {
      Step(f);
      for (int r : read) {
        if (r == f) out.push_back(Frame());
      }
    }
    return out;
  }

  SpriteRenderer* sprite_ = nullptr;
  MeshRenderer* mesh_ = nullptr;
  TextMesh* text_ = nullptr;
};

TEST_F(FrameReading, AFrameThatIsReadIsTheFrameThatDrawingEveryFrameGives) {
  const std::vector<int> read = {0, 1, 13, 27, 39};
  const std::vector<Bitmap> every = Play(false, read);
  const std::vector<Bitmap> onlyRead = Play(true, read);
  ASSERT_EQ(every.size(), read.size());
  ASSERT_EQ(onlyRead.size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(every[i].width, onlyRead[i].width);
    EXPECT_TRUE(every[i].rgba == onlyRead[i].rgba) << "frame " << read[i];
    if (i > 0) {
      EXPECT_FALSE(every[i].rgba == every[i - 1].rgba) << "the scene moves from frame to frame";
    }
  }
}

TEST_F(FrameReading, AFrameNobodyReadsIsNeverRasterisedAndIsDroppedAtTheNext) {
  Build();
  Frames(3);
  const int kept = DrawQueue::keptCount();
  EXPECT_GT(kept, 0) << "the last frame waits to be read";
  Frames(1);
  EXPECT_EQ(DrawQueue::keptCount(), kept) << "one frame's calls at a time, not a growing pile";
  Frame();
  EXPECT_EQ(DrawQueue::keptCount(), 0) << "a read frame is rasterised";
  RenderDevice::SetDrawOnlyReadFrames(false);
  Frames(2);
  EXPECT_EQ(DrawQueue::keptCount(), 0) << "drawn at once";
}

TEST_F(FrameReading, AReadFrameShowsThePicturesItWasDrawnWithEvenIfTheyAreReplacedSince) {
  MakeCamera();
  Bitmap red(4, 4), blue(4, 4);
  for (int i = 0; i < 16; ++i) {
    red.rgba[i * 4] = 255, red.rgba[i * 4 + 3] = 255;
    blue.rgba[i * 4 + 2] = 255, blue.rgba[i * 4 + 3] = 255;
  }
  auto* s = world().CreateObject("photo")->AddComponent<SpriteRenderer>();
  s->size = {4, 4};
  s->SetTexture(Texture::FromImage(red));
  Frames(1);
  s->SetTexture(Texture::FromImage(blue));  // after the frame: the kept frame still holds red
  testing_support::Rgba p = PixelAt(Frame(), 80, 45);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.b, 50);
}

TEST_F(FrameReading, ACaptureInTheFrameReadsItAndTheRestOfTheFrameIsDrawnAtOnce) {
  MakeCamera({0, 1, 0, 1});
  Bitmap got;
  ScreenCapture::Request([&got](const Bitmap& b) { got = b; });
  Frames(1);
  ASSERT_FALSE(got.empty());
  EXPECT_GT(PixelAt(got, 10, 10).g, 200);
  EXPECT_EQ(DrawQueue::keptCount(), 0);
}

// Once the renderer is gone nothing offers frames any more: a later world without one (a test of
// logic alone, run in the same program) skips its screenshots instead of failing them.
TEST_F(FrameReading, AfterTheRendererStopsNoFrameIsOfferedToScreenshotsOrCaptures) {
  MakeCamera();
  Frames(1);
  ASSERT_TRUE(Screenshots::writePng);
  ASSERT_TRUE(ScreenCapture::readFrame);
  RenderDevice::Shutdown();
  EXPECT_FALSE(Screenshots::writePng);
  EXPECT_FALSE(ScreenCapture::readFrame);
  ASSERT_TRUE(RenderDevice::InitHeadless());
  EXPECT_TRUE(Screenshots::writePng) << "a new renderer offers its frames again";
}

}  // namespace
