// The real program in a window on a virtual X display, played with the real mouse through the X
// server: a dinosaur dragged from the island and dropped over the boat lands on it, and a click on
// a flower taps it; swipes turn the menu's carousel and a click on a menu animal opens its level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WindowMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    dir_ = fs::temp_directory_path() / ("zoravel-mouse-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }
  // Plays `scene` in a 1280 x 720 window for `frames` frames while `mouse` (xdotool commands, one
  // per line, run once the window is up, with $W the window) plays; returns the game's log.
  std::string Play(const std::string& scene, int frames, const std::string& mouse) {
    const fs::path script = dir_ / "play.sh";
    std::ofstream(script) << "set -e\n"
                          << "\"$1\" --windowed --size 1280x720 --scene " << scene << " --frames " << frames
                          << " --out '" << dir_.string() << "' --data-dir '" << (dir_ / "data").string()
                          << "' > '" << (dir_ / "log.txt").string() << "' 2>&1 &\n"
                          << "GAME=$!\n"
                          // A game that never opens its window fails the run instead of hanging it.
                          << "W=$(timeout 60 xdotool search --sync --onlyvisible --name Zoravel | head -n 1)\n"
                          << "if [ -z \"$W\" ]; then echo 'no game window'; kill $GAME 2>/dev/null; exit 1; fi\n"
                          // The mouse waits for the scene, however slowly the machine brings it up
                          // (a minute at most), and a second more for it to settle.
                          << "for i in $(seq 600); do grep -q 'scene \"" << scene << "\" loaded' '"
                          << (dir_ / "log.txt").string() << "' && break; sleep 0.1; done\n"
                          << "sleep 1\n"
                          << mouse << "\n"
                          << "wait $GAME\n";
    // Under the sanitizers the display's drivers keep memory past exit that is not the game's.
    const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a -s '-screen 0 1280x720x24' sh '" +
                            script.string() + "' '" + ZORAVEL_BINARY + "' > '" + (dir_ / "run.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadAll(dir_ / "run.txt") << ReadAll(dir_ / "log.txt");
    return ReadAll(dir_ / "log.txt");
  }
  fs::path dir_;
};

TEST_F(WindowMouseTest, ADinosaurDraggedWithTheMouseLandsOnTheBoat) {
  // The island's parked stegosaurus stands at about (280, 345) of the window at the start, the
  // boat's deck at about (800, 480). Press on the dinosaur, carry it up and over, drop it there.
  std::string mouse = "xdotool mousemove --window $W 285 350\n"
                      "sleep 0.3\n"
                      "xdotool mousedown 1\n";
  for (int i = 1; i <= 20; ++i)
    mouse += "xdotool mousemove --window $W " + std::to_string(285 + i * 26) + " " + std::to_string(350 - i * 6) + "\nsleep 0.03\n";
  mouse += "sleep 0.5\nxdotool mouseup 1\n";
  const std::string log = Play("Dinosaurs", 480, mouse);
  EXPECT_NE(log.find("Stegosaurus stands on the pile"), std::string::npos) << log;
}

TEST_F(WindowMouseTest, AClickOnAFlowerClosesIt) {
  // The savanna's second daisy stands at about (350, 455) of the window at the start.
  const std::string log = Play("Savana", 300,
                               "xdotool mousemove --window $W 350 455\n"
                               "sleep 0.3\n"
                               "xdotool click 1\n");
  EXPECT_NE(log.find("tap on \"Flower 2\""), std::string::npos) << log;
  EXPECT_EQ(log.find("stands on the pile"), std::string::npos) << "a click on a flower picks nothing up";
}

TEST_F(WindowMouseTest, MouseSwipesTurnTheMenuToItsHerdAndAClickOnAnAnimalOpensItsLevel) {
  // Four swipes to the left, low on the window, turn the carousel from its first page to the herd
  // page; a click in the middle of the herd's third row lands on an animal, whichever one the
  // shuffle put there, and opens its level.
  std::string mouse;
  for (int swipe = 0; swipe < 4; ++swipe) {
    mouse += "xdotool mousemove --window $W 1000 445\nxdotool mousedown 1\n";
    for (int i = 1; i <= 12; ++i) mouse += "xdotool mousemove --window $W " + std::to_string(1000 - 50 * i) + " 445\nsleep 0.016\n";
    mouse += "xdotool mouseup 1\nsleep 1.2\n";
  }
  // A machine too slow to keep up may still be turning the carousel when the click comes: the
  // click is tried again, a few seconds apart, until a level has loaded.
  mouse += "for i in 1 2 3 4 5; do\n"
           "  xdotool mousemove --window $W 650 462\n  sleep 0.2\n  xdotool click 1\n"
           "  for j in $(seq 30); do grep -qE 'scene \"(Savana|Dinosaurs|Australia|Pole)\" loaded' '" +
           (dir_ / "log.txt").string() + "' && break 2; sleep 0.1; done\n"
           "done\n";
  const std::string log = Play("MainMenu", 1800, mouse);
  bool level = false;
  for (const char* name : {"Savana", "Dinosaurs", "Australia", "Pole"})
    level = level || log.find(std::string("scene \"") + name + "\" loaded") != std::string::npos;
  EXPECT_TRUE(level) << log;
}

}  // namespace
