// The real program in a window on a virtual X display: it opens, draws the menu and quits cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/image/codecs.h"

namespace {

TEST(WindowRun, OpensDrawsTheMenuAndQuitsCleanly) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("zoravel-window-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Under the sanitizers the display's drivers and D-Bus keep memory past exit that is not the game's:
  // the window's run is checked for memory errors but not for leaks (the headless runs are).
  std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a -s '-screen 0 1280x720x24' " +
                    std::string(ZORAVEL_BINARY) + " --windowed --frames 40 --out " +
                    dir.string() + " --data-dir " + (dir / "data").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "see " << (dir / "log.txt");
  auto frame = engine::LoadImageFile(dir / "last_frame.png");
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 1280);
  EXPECT_EQ(frame->height, 720);
  // The menu's night-purple background at the left and the snow of its first page, the pole, in the
  // middle (counted from the top).
  const uint8_t* night = frame->pixel(40, 400);
  EXPECT_LT(night[0], 90);
  EXPECT_LT(night[1], 40);
  EXPECT_LT(night[2], 90);
  EXPECT_GT(night[0], night[1]);
  const uint8_t* snow = frame->pixel(420, 560);
  EXPECT_GT(snow[0], 200);
  EXPECT_GT(snow[1], 200);
  EXPECT_GT(snow[2], 230);
  std::filesystem::remove_all(dir);
}

}  // namespace
