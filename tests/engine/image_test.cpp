// Pictures: PNG and JPEG round trips, broken and oversized files, the end-of-frame capture and
// saving on the worker with the notice on the main thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/image/codecs.h"
#include "engine/image/image_saver.h"
#include "engine/image/screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;

namespace {

Bitmap Gradient(int w, int h) {
  Bitmap img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = 128;
      p[3] = 255;
    }
  return img;
}

int MaxDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

TEST(ImageCodecs, PngRoundTripIsExact) {
  Bitmap img = Gradient(37, 21);
  img.pixel(3, 4)[3] = 17;  // alpha survives
  auto bytes = EncodePng(img);
  ASSERT_TRUE(bytes);
  auto back = DecodeImage(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 37);
  EXPECT_EQ(back->height, 21);
  EXPECT_EQ(back->rgba, img.rgba);
}

TEST(ImageCodecs, JpegRoundTripIsClose) {
  Bitmap img = Gradient(64, 48);
  auto bytes = EncodeJpeg(img, 95);
  ASSERT_TRUE(bytes);
  auto back = DecodeImage(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 64);
  EXPECT_EQ(back->height, 48);
  EXPECT_LT(MaxDifference(img, *back), 24);
}

TEST(ImageCodecs, BrokenDataGivesNothing) {
  Bitmap img = Gradient(16, 16);
  auto png = *EncodePng(img);
  auto jpg = *EncodeJpeg(img);
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> truncatedJpg(jpg.begin(), jpg.begin() + 20);
  std::vector<uint8_t> garbage(100, 0x42);
  std::vector<uint8_t> empty;
  for (const auto* bytes : {&truncatedPng, &truncatedJpg, &garbage, &empty}) EXPECT_FALSE(DecodeImage(*bytes));
  EXPECT_FALSE(EncodePng(Bitmap{}));
  EXPECT_FALSE(EncodeJpeg(Bitmap{}));
  LogCapture log;
  EXPECT_FALSE(LoadImageFile("/nonexistent/picture.jpg"));
  EXPECT_TRUE(log.Contains("/nonexistent/picture.jpg"));
}

TEST(ImageCodecs, OversizedHeadersAreRefusedBeforeAllocating) {
  // A PNG header that claims 100000 x 100000 pixels.
  Bitmap tiny = Gradient(2, 2);
  auto png = *EncodePng(tiny);
  // IHDR width and height sit at bytes 16..23 (big endian); the CRC no longer matches either.
  for (int i : {16, 20}) {
    png[i] = 0x00, png[i + 1] = 0x01, png[i + 2] = 0x86, png[i + 3] = 0xA0;
  }
  EXPECT_FALSE(DecodePng(png));
  EXPECT_FALSE(ImageSizeAcceptable(kMaxImageSide + 1, 10));
  EXPECT_FALSE(ImageSizeAcceptable(8000, 8000));
  EXPECT_FALSE(ImageSizeAcceptable(0, 10));
  EXPECT_TRUE(ImageSizeAcceptable(1920, 1080));

  // A 3 GB file that starts like a JPEG: refused from its size, before it is read.
  const auto huge = std::filesystem::temp_directory_path() / ("zoravel-huge-" + std::to_string(::getpid()) + ".jpg");
  {
    std::ofstream out(huge, std::ios::binary);
    out << '\xFF' << '\xD8' << '\xFF' << '\xE0';
  }
  std::filesystem::resize_file(huge, 3ull << 30);
  LogCapture log;
  EXPECT_FALSE(LoadImageFile(huge));
  EXPECT_TRUE(log.Contains("not read")) << log.Text();
  std::filesystem::remove(huge);
}

class Capture : public RenderTest {};

TEST_F(Capture, EndOfFrameCaptureSeesTheWholeFrameAndCrops) {
  MakeCamera({0, 0, 1, 1});
  Object* o = world().CreateObject("red");
  auto* s = o->AddComponent<SpriteRenderer>();
  s->sprite = "art/red.svg";
  s->size = {2, 2};
  o->transform().SetPosition({-4, 0, 0});
  std::vector<Bitmap> got;
  ScreenCapture::Request([&got](const Bitmap& img) { got.push_back(img); });
  ScreenCapture::Request([&got](const Bitmap& img) { got.push_back(img); }, Rect{0, 0, 80, 45});
  // Drawn after the request, in the same frame: the capture is taken at the frame's end.
  o->transform().SetPosition({0, 0, 0});
  Frames(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].width, 160);
  EXPECT_EQ(got[0].height, 90);
  EXPECT_EQ(got[0].pixel(80, 45)[0], 255);
  EXPECT_EQ(got[1].width, 80);
  EXPECT_EQ(got[1].height, 45);
  EXPECT_EQ(got[1].pixel(10, 40)[2], 255);  // bottom-left quarter: background blue
  EXPECT_EQ(ScreenCapture::pendingCount(), 0);
}

// The capture hands its frame over: the last whole-screen request gets the frame itself (its
// buffer moves, nothing is copied), the others a copy or their crop, all of the same frame.
TEST_F(Capture, TheLastWholeScreenRequestTakesTheFrameItselfAndTheOthersTheirCopies) {
  MakeCamera({0, 0, 1, 1});
  std::vector<Bitmap> got;
  const uint8_t* handed = nullptr;
  ScreenCapture::Request([&got](Bitmap&& img) { got.push_back(std::move(img)); });
  ScreenCapture::Request([&got](const Bitmap& img) { got.push_back(img); }, Rect{0, 0, 80, 45});
  ScreenCapture::Request([&](Bitmap&& img) {
    handed = img.rgba.data();
    got.push_back(std::move(img));
  });
  Frames(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].rgba.data(), handed) << "kept without a copy";
  EXPECT_TRUE(got[0].rgba == got[2].rgba);
  EXPECT_EQ(got[1].width, 80);
  EXPECT_EQ(got[2].pixel(3, 3)[2], 255);
}

// A picture shared with its texture is saved by the worker as it is, and stays the texture's.
TEST_F(Capture, APictureSharedWithItsTextureIsSavedWithoutBeingCopied) {
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-shared-save-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap img(8, 8);
  for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 1] = 255, img.rgba[i + 3] = 255;
  auto tex = Texture::FromImage(std::move(img));
  std::shared_ptr<const Bitmap> pixels = tex->sharedImage();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels.get(), &tex->image());
  bool ok = false;
  ImageSaver::Save(pixels, dir / "shared.png", ImageFormat::Png, [&](bool done, const auto&) { ok = done; });
  ImageSaver::Finish();
  EXPECT_TRUE(ok);
  auto back = LoadImageFile(dir / "shared.png");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->rgba == tex->image().rgba);
  std::filesystem::remove_all(dir);
}

TEST_F(Capture, SavedOffTheMainThreadWithTheNoticeAtTheEndOfAFrame) {
  MakeCamera({0, 1, 0, 1});
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-capture-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::pair<bool, std::filesystem::path>> notices;
  ScreenCapture::Request([&](const Bitmap& img) {
    ImageSaver::Save(img, dir / "shot.jpg", ImageFormat::Jpeg, [&](bool ok, const std::filesystem::path& p) {
      notices.push_back({ok, p});
    });
    ImageSaver::Save(img, dir / "shot.png", ImageFormat::Png, [&](bool ok, const std::filesystem::path& p) {
      notices.push_back({ok, p});
    });
  });
  Frames(1);
  ImageSaver::WaitIdle();
  EXPECT_TRUE(notices.empty());  // only delivered by a frame, on the main thread
  Frames(1);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(notices[0].first && notices[1].first);
  auto jpg = LoadImageFile(dir / "shot.jpg");
  auto png = LoadImageFile(dir / "shot.png");
  ASSERT_TRUE(jpg && png);
  EXPECT_EQ(jpg->width, 160);
  EXPECT_GT(jpg->pixel(5, 5)[1], 240);
  EXPECT_EQ(png->pixel(5, 5)[1], 255);
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.jpg.part"));
  // A folder that cannot be written to: the notice says so, nothing crashes.
  bool failed = false;
  LogCapture log;
  ImageSaver::Save(*png, "/proc/zoravel/nope.png", ImageFormat::Png, [&](bool ok, const auto&) { failed = !ok; });
  ImageSaver::WaitIdle();
  Frames(1);
  EXPECT_TRUE(failed);
  std::filesystem::remove_all(dir);
}

TEST_F(Capture, WorkAfterASaveRunsOnTheWorkerInOrderAndFinishDeliversWhatCompletionsQueue) {
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-saver-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap img(4, 4);
  std::vector<std::string> seen;
  const auto mainThread = std::this_thread::get_id();
  ImageSaver::Save(img, dir / "a.png", ImageFormat::Png, [&](bool ok, const std::filesystem::path&) {
    seen.push_back(ok ? "saved" : "not saved");
    // What follows the picture onto the disk, queued from its completion.
    ImageSaver::Run(
        [&, dir] {
          seen.push_back(std::this_thread::get_id() != mainThread && std::filesystem::exists(dir / "a.png")
                             ? "work on the worker, after the picture"
                             : "work in the wrong place");
          return false;
        },
        [&](bool ok) { seen.push_back(std::this_thread::get_id() == mainThread && !ok ? "done: false" : "done: wrong"); });
  });
  ImageSaver::Finish();
  EXPECT_EQ(seen, (std::vector<std::string>{"saved", "work on the worker, after the picture", "done: false"}));
  EXPECT_EQ(ImageSaver::pendingCount(), 0);
  std::filesystem::remove_all(dir);
}

// What is saved beside a picture is written on another thread while the picture is encoded (in a
// slice of its own where the work goes in slices), and is finished before the picture's file is in
// place; it is written also when the picture is not.
TEST_F(Capture, WorkBesideAPictureIsDoneBeforeThePictureIsInPlace) {
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-beside-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap green(64, 48);
  for (size_t i = 0; i < green.rgba.size(); i += 4) green.rgba[i + 1] = 255, green.rgba[i + 3] = 255;
  struct Case {
    const char* name;
    Bitmap image;
    bool saved;
  };
  const Case cases[] = {{"a picture", green, true}, {"a picture that cannot be encoded", Bitmap(), false}};
  const auto mainThread = std::this_thread::get_id();
  for (const bool slices : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (slices ? ", in slices" : ", on the worker"));
      ImageSaver::UseSlices(slices);
      const auto picture = dir / "shot.jpg";
      const auto beside = dir / "beside.txt";
      std::atomic<bool> sawThePicture{true}, onTheMainThread{true};
      bool notice = !c.saved;
      LogCapture log;
      ImageSaver::SaveAlongside(
          std::make_shared<const Bitmap>(c.image), picture, ImageFormat::Jpeg,
          [&] {
            // Long after the encode of so small a picture: its file must still wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sawThePicture = std::filesystem::exists(picture);
            onTheMainThread = std::this_thread::get_id() == mainThread;
            std::ofstream(beside) << "scene";
          },
          [&](bool ok, const std::filesystem::path&) { notice = ok; });
      ImageSaver::Finish();
      EXPECT_FALSE(sawThePicture);
      EXPECT_EQ(onTheMainThread, slices);
      EXPECT_TRUE(std::filesystem::exists(beside));
      EXPECT_EQ(notice, c.saved);
      EXPECT_EQ(std::filesystem::exists(picture), c.saved);
      EXPECT_FALSE(std::filesystem::exists(dir / "shot.jpg.part"));
      std::filesystem::remove(picture);
      std::filesystem::remove(beside);
    }
  }
  ImageSaver::UseSlices(false);
  std::filesystem::remove_all(dir);
}

// The largest file the process may write, for a disk that fills up at that size: writes past it
// fail (EFBIG) instead of stopping the process.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
  }
  rlimit before{};
  void (*previous)(int) = nullptr;
};

// A picture of many pieces saved beside its scene, written into its .part as it is encoded on the
// worker: the file holds EncodeJpeg's bytes; a disk that fills up half-way fails the picture with a
// log line and leaves neither the picture nor its .part, the scene written beside it all the same.
// In slices the same.
TEST_F(Capture, APictureOfManyPiecesIsWrittenWholeBesideItsSceneOrFailsCleanlyOnAFullDisk) {
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-pieces-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Bitmap noise(640, 480);
  uint32_t seed = 12345;
  for (auto& byte : noise.rgba) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  const auto expected = EncodeJpeg(noise, 90);
  ASSERT_TRUE(expected);
  ASSERT_GT(expected->size(), 4u * 64 * 1024) << "a picture of several pieces";
  const auto image = std::make_shared<const Bitmap>(noise);
  struct Case {
    const char* name;
    bool slices;
    bool diskFull;
  };
  const Case cases[] = {{"on the worker", false, false},
                        {"on the worker, the disk full after two pieces", false, true},
                        {"in slices", true, false},
                        {"in slices, the disk full after two pieces", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageSaver::UseSlices(c.slices);
    const auto picture = dir / "shot.jpg";
    const auto beside = dir / "scene.txt";
    bool notice = !c.diskFull;
    bool noticed = false;
    LogCapture log;
    {
      std::optional<FileSizeLimit> limit;
      if (c.diskFull) limit.emplace(2 * 64 * 1024 + 100);
      ImageSaver::SaveAlongside(
          image, picture, ImageFormat::Jpeg, [&] { std::ofstream(beside) << "scene"; },
          [&](bool ok, const std::filesystem::path&) {
            notice = ok;
            noticed = true;
          });
      ImageSaver::Finish();
    }
    EXPECT_TRUE(noticed);
    EXPECT_EQ(notice, !c.diskFull);
    EXPECT_TRUE(std::filesystem::exists(beside));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.jpg.part"));
    if (c.diskFull) {
      EXPECT_FALSE(std::filesystem::exists(picture));
      EXPECT_GE(log.Count(LogLevel::Error), 1) << log.Text();
    } else {
      std::ifstream in(picture, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(bytes == *expected);
      EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
    }
    std::filesystem::remove(picture);
    std::filesystem::remove(beside);
  }
  ImageSaver::UseSlices(false);
  std::filesystem::remove_all(dir);
}

TEST_F(Capture, TheWorkerLogsWhileTheMainThreadDoesAndTheCaptureGetsEveryLine) {
  LogCapture log;
  constexpr int kLines = 20000;
  std::atomic<bool> started{false};
  ImageSaver::Run(
      [&started] {
        started = true;
        for (int i = 0; i < kLines; ++i) Log::Warn("worker line ", i);
        return true;
      },
      {});
  while (!started) std::this_thread::yield();
  for (int i = 0; i < kLines; ++i) Log::Warn("main line ", i);
  ImageSaver::Finish();
  EXPECT_EQ(log.Count(LogLevel::Warning), 2 * kLines);
  for (const char* line : {"warning: worker line 0\n", "warning: worker line 19999\n", "warning: main line 19999\n"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(Capture, ScreenshotHookWritesAPng) {
  MakeCamera({1, 0, 0, 1});
  Frames(1);
  auto path = std::filesystem::temp_directory_path() / ("zoravel-shot-test-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(Screenshots::writePng);
  ASSERT_TRUE(Screenshots::writePng(path));
  auto img = LoadImageFile(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixel(0, 0)[0], 255);
  std::filesystem::remove(path);
}

}  // namespace
