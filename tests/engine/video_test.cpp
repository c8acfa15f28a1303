// Video clips: the committed trailers decode to moving pictures with a soundtrack; the player shows
// them on a canvas paced by game time, loops and stops; a missing or damaged clip is reported and
// draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/video/soundtrack_reader.h"
#include "engine/video/theora_reader.h"
#include "engine/video/video_player.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// A file that cannot be opened reads as an empty string, so a missing clip shows up later, when
// the reader fails to open it. Binary mode keeps the bytes as they are on platforms that translate
// line ends.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps a picture for a look by eye when ZORAVEL_TEST_PNG_DIR is set.
void Keep(const Bitmap& img, const std::string& name) {
  const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR");
  if (!dir) return;
  // A picture that cannot be encoded is skipped without failing the test.
  if (auto png = EncodePng(img)) WriteFileAtomically(std::string(dir) + "/" + name + ".png", *png);
}

std::string Clip(const std::string& name) { return ReadAll(std::filesystem::path(ZORAVEL_ASSETS_DIR) / "video" / name); }

// How far apart two pictures of the same size are: the mean absolute difference per channel.
double Difference(const Bitmap& a, const Bitmap& b) {
  // Pictures that cannot be compared count as 0 apart, so a check that expects a difference fails
  // on them.
  if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  // Alpha counts as a channel too: pictures that differ by 10 in red alone are 10 / 4 = 2.5 apart.
  return sum / static_cast<double>(a.rgba.size());
}

TEST(VideoClipTest, EachTrailerDecodesToMovingPicturesWithItsSound) {
  for (const char* name : {"fizzcup.ogv", "fizzcup_cn.ogv"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Clip(name);
    EXPECT_LT(bytes.size(), 1u << 20) << "a trailer stays below 1 MB";
    TheoraReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(bytes, error)) << error;
    EXPECT_EQ(reader.width(), 480);
    EXPECT_EQ(reader.height(), 270);
    EXPECT_DOUBLE_EQ(reader.framesPerSecond(), 24);
    Bitmap first, middle, picture;
    int frames = 0;
    while (reader.NextFrame(picture)) {
      if (frames == 0) first = picture;
      // Picture 96 is the one at 4 s (96 / 24), far enough in for the scene to have changed.
      if (frames == 96) middle = picture;
      if (frames % 48 == 0) Keep(picture, std::string(name) + "_" + std::to_string(frames));
      ++frames;
    }
    // The length comes from the pictures actually decoded; 8 to 12 s at 24 per second means 192 to
    // 288 of them.
    const double seconds = frames / reader.framesPerSecond();
    EXPECT_GE(seconds, 8);
    EXPECT_LE(seconds, 12);
    EXPECT_GT(Difference(first, middle), 2) << "the picture moves";
    // Back at the start the first picture comes again.
    ASSERT_TRUE(reader.Rewind());
    ASSERT_TRUE(reader.NextFrame(picture));
    EXPECT_LT(Difference(first, picture), 0.01);

    ClipPtr sound = ReadSoundtrack(bytes, name, error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_NEAR(sound->length(), seconds, 0.5);
  }
  // The two versions differ in their title card, not in their story.
  TheoraReader generic, chinese;
  std::string error;
  ASSERT_TRUE(generic.Open(Clip("fizzcup.ogv"), error));
  ASSERT_TRUE(chinese.Open(Clip("fizzcup_cn.ogv"), error));
  Bitmap a, b;
  for (int i = 0; i < 216; ++i) {  // 9 s: the title card
    // Both readers step together so that the same moment is compared. Only the last call passes
    // true, and a and b are looked at only after it.
    ASSERT_TRUE(generic.NextFrame(a, i == 215));
    ASSERT_TRUE(chinese.NextFrame(b, i == 215));
  }
  EXPECT_GT(Difference(a, b), 0.5);
}

// Puts a RawImage and a VideoPlayer on one object that fills the canvas, so a test drives the
// player and reads the result from the image's texture or from the screen. The world owns both
// components; the fixture only points at them.
class VideoPlayerTest : public testing_support::RenderTest {
 protected:
  VideoPlayerTest() : RenderTest(testing_support::GameAssets(), 160, 90) {}
  void SetUp() override {
    RenderTest::SetUp();
    Audio::UseSilentOutput();
    Audio::Reset();
    // Pure blue is the colour BackgroundShows looks for, so the two must change together.
    MakeCamera(Color{0, 0, 1, 1});
    Object* canvas = world().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* screen = world().CreateObject("Screen", &canvas->transform());
    auto* rt = screen->AddComponent<RectTransform>();
    // Anchors from corner to corner with no extra size stretch the picture over the whole canvas,
    // so the pixel at (80, 45) lies inside it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    image = screen->AddComponent<RawImage>();
    player = screen->AddComponent<VideoPlayer>();
  }
  // The middle of the screen is the picture's, or the blue background when nothing is drawn.
  static bool BackgroundShows() {
    const Rgba p = PixelAt(Frame(), 80, 45);
    return p.r == 0 && p.g == 0 && p.b == 255;
  }
  RawImage* image = nullptr;
  VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, ShowsThePictureOfTheMomentWithItsSound) {
  player->clip = "video/fizzcup.ogv";
  Frames(1);
  EXPECT_TRUE(BackgroundShows()) << "nothing before it plays";
  player->Play();
  ASSERT_TRUE(player->isPlaying());
  ASSERT_NE(image->texture(), nullptr);
  // A copy, taken before any frame runs: Play itself has to supply the first picture, and the
  // texture shows another one by the time they are compared.
  const Bitmap first = image->texture()->image();
  Frames(1);
  EXPECT_FALSE(BackgroundShows());
  ASSERT_FALSE(Audio::played().empty());
  EXPECT_EQ(Audio::played().back().clip, "video/fizzcup.ogv");
  EXPECT_TRUE(Audio::IsPlaying(player->voice()));
  // With the frame above this makes 240 frames, 4 s at 60 per second, and 4 x 24 = 96 pictures.
  Frames(239);  // 4 s of game time in all
  EXPECT_NEAR(player->frame(), 96, 1);
  EXPECT_GT(Difference(first, image->texture()->image()), 2);
  // A frame that takes long skips pictures, it does not fall behind.
  Time::maximumDeltaTime = 1;
  // One step of a whole second moves on 24 pictures, from 96 to 120. The limit is raised first
  // because a step cut to 0.1 s would move on only two or three.
  world().Frame(1.0f);
  // The limit is static and could outlast this test if left at 1.
  Time::maximumDeltaTime = 0.1f;
  EXPECT_NEAR(player->frame(), 120, 1);
}

TEST_F(VideoPlayerTest, LoopsOrEndsOnItsLastPictureAndStopsClean) {
  struct Case {
    bool loop;
    bool playingAfter;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.loop ? "looping" : "once");
    player->Stop();
    player->clip = "video/fizzcup.ogv";
    player->isLooping = c.loop;
    player->Play();
    // 11 s is longer than the clip but shorter than two passes, so a looping player has started
    // over once and is less than 2 s into its second pass.
    Frames(60 * 11);
    EXPECT_EQ(player->isPlaying(), c.playingAfter);
    EXPECT_EQ(player->loops(), c.loop ? 1 : 0);
    EXPECT_NE(image->texture(), nullptr) << "a picture stays on screen";
    EXPECT_EQ(Audio::IsPlaying(player->voice()), c.loop);
    if (c.loop) {
      EXPECT_LT(player->time(), 2);
    }
  }
  // Taken before Stop, so the check below asks about this voice whatever the player holds
  // afterwards.
  const VoiceId voice = player->voice();
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(Audio::IsPlaying(voice));
  // Unlike reaching the end, which leaves the last picture up, Stop takes the picture away.
  EXPECT_EQ(image->texture(), nullptr);
  Frames(1);
  EXPECT_TRUE(BackgroundShows());
  // Played again, it starts from its first picture.
  player->Play();
  EXPECT_EQ(player->frame(), 0);
}

TEST_F(VideoPlayerTest, AMissingOrDamagedClipIsReportedAndDrawsNothing) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "zoravel-video-test";
  std::filesystem::create_directories(root / "video");
  const std::string good = Clip("fizzcup.ogv");
  std::string flipped = good;
  // XOR with a nonzero value changes each byte it touches. It begins at byte 0, so the mark that
  // opens an Ogg page is broken as well as the headers after it.
  for (size_t i = 0; i < 4000 && i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
  const std::pair<const char*, std::string> files[] = {
      {"not_ogg.ogv", "this is no video at all"},
      {"empty.ogv", ""},
      {"headers_cut.ogv", good.substr(0, 300)},
      {"headers_damaged.ogv", flipped},
  };
  // The temporary stream closes at the end of each statement, so the file is complete before the
  // player reads it.
  for (const auto& [name, bytes] : files) std::ofstream(root / "video" / name, std::ios::binary) << bytes;
  Assets::SetRoot(root);
  // The first name is never written to the folder, and the last is no name at all.
  for (const char* clip : {"video/missing.ogv", "video/not_ogg.ogv", "video/empty.ogv", "video/headers_cut.ogv",
                           "video/headers_damaged.ogv", ""}) {
    SCOPED_TRACE(clip);
    // A capture for each clip keeps the count of warnings apart. The same player goes through them
    // all, so a failure already reported for one clip must not silence the next.
    LogCapture log;
    player->SetClip(clip);
    player->Play();
    player->Play();  // asked again: reported once
    Frames(30);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(image->texture(), nullptr);
    EXPECT_TRUE(BackgroundShows());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Text();
    EXPECT_TRUE(log.Contains("cannot play")) << log.Text();
  }
  std::filesystem::remove_all(root);
}

}  // namespace
