// Saving without a worker thread, as in the browser: the JPEG encoded a band of rows at a time is
// the same file as the one-shot encoder's (also handed on piece by piece, as the worker writes it), and the saver's queue worked through in slices after
// each frame keeps its order, its completions and whole files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/codecs.h"
#include "engine/image/image_saver.h"
#include "engine/image/sliced_jpeg.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

// Smooth ramps with a little noise, so that every block, both chroma planes and the edges of a
// picture whose size is not a whole number of blocks have something to encode.
std::shared_ptr<const Bitmap> Picture(int w, int h) {
  Bitmap img(w, h);
  uint32_t seed = 12345u + static_cast<uint32_t>(w * 31 + h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 7 + (seed >> 28));
      p[1] = static_cast<uint8_t>(y * 5 + (seed >> 26 & 15));
      p[2] = static_cast<uint8_t>((x + y) * 3);
      p[3] = static_cast<uint8_t>(seed >> 24);  // dropped, as by the one-shot encoder
    }
  return std::make_shared<const Bitmap>(std::move(img));
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SlicedJpeg, BandByBandOrAllAtOnceTheBytesAreTheOneShotEncoders) {
  struct Case {
    int w, h, quality;
  };
  const Case cases[] = {
      {1, 1, 90},   {3, 5, 90},   {17, 1, 90},    {1, 17, 90},    {31, 15, 90},   {33, 16, 90},
      {40, 17, 90}, {65, 33, 90}, {64, 48, 96},   {63, 47, 100},  {50, 31, 1},    {1280, 720, 90},
  };
  for (const Case& c : cases) {
    const auto image = Picture(c.w, c.h);
    const auto expected = EncodeJpeg(*image, c.quality);
    ASSERT_TRUE(expected) << c.w << "x" << c.h;
    const int bands = (c.h + SlicedJpegEncoder::kBandRows - 1) / SlicedJpegEncoder::kBandRows;
    for (int perStep : {1, 3, bands}) {
      SlicedJpegEncoder encoder(image, c.quality);
      int steps = 0;
      while (!encoder.finished() && steps <= bands) {
        ASSERT_TRUE(encoder.Advance(perStep)) << c.w << "x" << c.h;
        ++steps;
      }
      EXPECT_EQ(steps, (bands + perStep - 1) / perStep) << c.w << "x" << c.h << ", " << perStep << " a step";
      const auto bytes = encoder.TakeBytes();
      EXPECT_TRUE(bytes == *expected) << c.w << "x" << c.h << " at quality " << c.quality << ", " << perStep
                                      << " bands a step: " << bytes.size() << " bytes against " << expected->size();
    }
    // Handed on to a sink as they are made: whole pieces, then the rest, together the same file.
    std::vector<size_t> pieces;
    std::vector<uint8_t> sunk;
    SlicedJpegEncoder encoder(image, c.quality, [&](std::span<const uint8_t> piece) {
      pieces.push_back(piece.size());
      sunk.insert(sunk.end(), piece.begin(), piece.end());
      return true;
    });
    ASSERT_TRUE(encoder.Advance(bands)) << c.w << "x" << c.h;
    EXPECT_TRUE(encoder.finished());
    EXPECT_TRUE(encoder.TakeBytes().empty()) << "the sink has them";
    EXPECT_TRUE(sunk == *expected) << c.w << "x" << c.h << ": " << sunk.size() << " bytes against " << expected->size();
    ASSERT_FALSE(pieces.empty());
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i], SlicedJpegEncoder::kSinkPiece);
    EXPECT_LE(pieces.back(), SlicedJpegEncoder::kSinkPiece);
  }
}

TEST(SlicedJpeg, AStepEncodesNoMoreThanItsBandsAndTheFileIsThereOnlyAtTheEnd) {
  const auto image = Picture(64, 50);
  for (int perStep : {1, 2}) {
    SlicedJpegEncoder encoder(image);
    int before = 0;
    while (!encoder.finished()) {
      EXPECT_TRUE(encoder.TakeBytes().empty()) << "nothing to take before the end";
      ASSERT_TRUE(encoder.Advance(perStep));
      const int rows = encoder.rowsWritten();
      EXPECT_GT(rows, before);
      EXPECT_LE(rows - before, perStep * SlicedJpegEncoder::kBandRows) << perStep << " bands a step";
      EXPECT_TRUE(rows % SlicedJpegEncoder::kBandRows == 0 || rows == 50) << rows;
      EXPECT_EQ(encoder.finished(), rows == 50);
      before = rows;
    }
    EXPECT_FALSE(encoder.TakeBytes().empty());
  }
}

// A sink that cannot keep the bytes (a full disk) fails the picture with a log line, at its first
// piece or at the last.
TEST(SlicedJpeg, ASinkThatRefusesTheBytesFailsThePicture) {
  const auto image = Picture(1280, 720);
  const size_t size = EncodeJpeg(*image, 90)->size();
  ASSERT_GT(size, 2 * SlicedJpegEncoder::kSinkPiece);
  for (size_t refuseAfter : {size_t{0}, size / SlicedJpegEncoder::kSinkPiece}) {
    LogCapture log;
    size_t taken = 0;
    SlicedJpegEncoder encoder(image, 90, [&](std::span<const uint8_t>) { return taken++ < refuseAfter; });
    EXPECT_FALSE(encoder.Advance(1000)) << refuseAfter;
    EXPECT_TRUE(encoder.failed()) << refuseAfter;
    EXPECT_EQ(taken, refuseAfter + 1) << "nothing is handed on after the refusal";
    EXPECT_TRUE(log.Contains("could not be kept")) << log.Text();
  }
}

TEST(SlicedJpeg, APictureItCannotEncodeFailsWithALogLineAndNoBytes) {
  Bitmap torn(8, 8);
  torn.rgba.resize(100);
  struct Case {
    const char* what;
    std::shared_ptr<const Bitmap> image;
  };
  const Case cases[] = {
      {"no picture", nullptr},
      {"an empty picture", std::make_shared<const Bitmap>()},
      {"fewer pixels than its size", std::make_shared<const Bitmap>(torn)},
      {"wider than a JPEG can be", std::make_shared<const Bitmap>(70000, 1)},  // the library's own error
  };
  for (const Case& c : cases) {
    LogCapture log;
    SlicedJpegEncoder encoder(c.image);
    EXPECT_FALSE(encoder.Advance()) << c.what;
    EXPECT_TRUE(encoder.failed()) << c.what;
    EXPECT_FALSE(encoder.Advance()) << c.what << ": stays failed";
    EXPECT_TRUE(encoder.TakeBytes().empty()) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
    EXPECT_TRUE(log.Contains("JPEG: cannot encode")) << c.what;
  }
}

// The saver in slices, after each frame, as where the host has no threads.
class SlicedSaving : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ImageSaver::UseSlices(true);
    dir = std::filesystem::temp_directory_path() / ("zoravel-sliced-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    WorldTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(SlicedSaving, AFrameWithoutTimeLeftDoesOnePieceOfWorkInTheQueuesOrder) {
  ImageSaver::SetSliceBudget(std::chrono::microseconds(0));
  const auto image = Picture(40, 40);  // three bands
  std::vector<std::string> seen;
  ImageSaver::Run([&] {
    seen.push_back("scene");
    return true;
  }, nullptr);
  ImageSaver::Save(image, dir / "a.jpg", ImageFormat::Jpeg, [&](bool ok, const auto&) {
    seen.push_back(ok ? "picture saved" : "picture not saved");
  });
  ImageSaver::Run([&] {
    seen.push_back("slot");
    return true;
  }, nullptr);
  const std::vector<std::vector<std::string>> after = {
      {"scene"}, {"scene"}, {"scene"}, {"scene"}, {"scene", "picture saved"}, {"scene", "picture saved", "slot"}};
  const bool written[] = {false, false, false, false, true, true};
  for (size_t frame = 0; frame < after.size(); ++frame) {
    Frames(1);
    EXPECT_EQ(seen, after[frame]) << "after frame " << frame + 1;
    EXPECT_EQ(std::filesystem::exists(dir / "a.jpg"), written[frame]) << "after frame " << frame + 1;
  }
  EXPECT_EQ(ImageSaver::pendingCount(), 0);
  EXPECT_TRUE(ReadAll(dir / "a.jpg") == *EncodeJpeg(*image));
}

TEST_F(SlicedSaving, WorkAndCompletionsKeepTheirOrderOnTheMainThreadAfterTheFrame) {
  ImageSaver::SetSliceBudget(std::chrono::microseconds(0));  // the same order in every run
  const auto mainThread = std::this_thread::get_id();
  const auto image = Picture(320, 180);
  std::vector<std::string> seen;
  for (const char* name : {"first.jpg", "second.png"}) {
    const auto path = dir / name;
    ImageSaver::Save(image, path, std::string(name).find(".png") != std::string::npos ? ImageFormat::Png : ImageFormat::Jpeg,
                     [&seen, name](bool ok, const std::filesystem::path&) {
                       seen.push_back(std::string(ok ? "saved " : "not saved ") + name);
                       // What follows a picture onto the disk, queued from its completion.
                       ImageSaver::Run(
                           [&seen, name] {
                             seen.push_back(std::string("after ") + name);
                             return false;
                           },
                                       [&seen, name](bool ok) { seen.push_back(std::string(ok ? "wrong " : "done ") + name); });
                     });
    ImageSaver::Run(
        [&seen, path, mainThread] {
          seen.push_back(std::filesystem::exists(path) && std::this_thread::get_id() == mainThread
                             ? "work after " + path.filename().string()
                             : "work in the wrong place or before its picture");
          return true;
        },
        nullptr);
  }
  ImageSaver::Save(image, "/proc/zoravel/nope.jpg", ImageFormat::Jpeg,
                   [&](bool ok, const auto&) { seen.push_back(ok ? "wrote into /proc" : "refused"); });
  EXPECT_TRUE(seen.empty()) << "nothing is done where it is asked for";
  LogCapture log;
  for (int i = 0; i < 2000 && ImageSaver::pendingCount() > 0; ++i) {
    Frames(1);
    for (const auto& s : seen) EXPECT_EQ(s.find("wrong"), std::string::npos) << s;
  }
  EXPECT_EQ(ImageSaver::pendingCount(), 0);
  // Each completion comes after the frame that finished its work; what it queues goes after what
  // was queued before.
  EXPECT_EQ(seen, (std::vector<std::string>{"saved first.jpg", "work after first.jpg", "saved second.png",
                                            "work after second.png", "refused", "after first.jpg", "done first.jpg",
                                            "after second.png", "done second.png"}));
  EXPECT_TRUE(ReadAll(dir / "first.jpg") == *EncodeJpeg(*image));
  EXPECT_TRUE(ReadAll(dir / "second.png") == *EncodePng(*image));
}

TEST_F(SlicedSaving, FinishingInTheMiddleOfAPictureWritesWholeFiles) {
  ImageSaver::SetSliceBudget(std::chrono::microseconds(0));
  const auto image = Picture(1280, 720);
  const auto expected = *EncodeJpeg(*image);
  struct Case {
    const char* how;
    void (*finish)();
  };
  const Case cases[] = {
      {"Finish", [] { ImageSaver::Finish(); }},
      {"WaitIdle and a frame", [] {
         ImageSaver::WaitIdle();
         ImageSaver::DeliverCompletions();
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    ImageSaver::Save(image, dir / "a.jpg", ImageFormat::Jpeg, [&](bool ok, const auto&) { seen.push_back(ok ? "a" : "no a"); });
    ImageSaver::Save(image, dir / "b.jpg", ImageFormat::Jpeg, [&](bool ok, const auto&) { seen.push_back(ok ? "b" : "no b"); });
    ImageSaver::Run([&] { return std::filesystem::exists(dir / "b.jpg"); }, [&](bool ok) { seen.push_back(ok ? "after b" : "too soon"); });
    for (int i = 0; i < 10; ++i) ImageSaver::AdvanceSlices();  // ten bands of the first picture
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg")) << c.how;
    c.finish();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "after b"})) << c.how;
    EXPECT_TRUE(ReadAll(dir / "a.jpg") == expected) << c.how;
    EXPECT_TRUE(ReadAll(dir / "b.jpg") == expected) << c.how;
    EXPECT_EQ(ImageSaver::pendingCount(), 0) << c.how;
    std::filesystem::remove(dir / "a.jpg");
    std::filesystem::remove(dir / "b.jpg");
  }
  // A reset in the middle (a test's end, a new world) finishes the picture too, and puts the work
  // back where the host says.
  ImageSaver::Save(image, dir / "c.jpg", ImageFormat::Jpeg, nullptr);
  ImageSaver::AdvanceSlices();
  World::Get().Reset();
  EXPECT_TRUE(ReadAll(dir / "c.jpg") == expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "c.jpg.part"));
  EXPECT_FALSE(ImageSaver::usesSlices());
}

}  // namespace
