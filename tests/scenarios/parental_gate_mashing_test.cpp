// The parental gate against a child who taps at random. In the gallery, a child taps a few times a
// second on whatever the gate shows (its digit keys, backspace, the close button: real touches on
// the screen, where the keys are drawn), and opens the gate again each time it has closed, as a
// child keeps tapping the button that opens it. The gate must almost never let the child through.
//
// And the keypad's rest after wrong answers is one for the whole game: a gate in the next scene
// still rests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/rect_transform.h"
#include "game/app/global_vars.h"
#include "game/grownup/parental_gate.h"
#include "game/grownup/parental_gate_wait.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Input;
using engine::Vec2;

namespace {

constexpr float kFrame = 1.0f / 30;  // the child's frames: enough for taps of a few a second

class ParentalGateMashingTest : public testing_support::WorldTest {
 protected:
  ParentalGateMashingTest() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    engine::Screen::SetSize(1280, 720);
  }

  static void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) world().Frame(kFrame);
  }
  // The gate the scene's picture maker made, and how the scene opens it.
  static ParentalGate* Gate() {
    engine::Object* root = world().Find("Parent Gate(Clone)");
    engine::Transform* manager = root ? root->transform().Find("Manager") : nullptr;
    return manager ? manager->object().GetComponent<ParentalGate>() : nullptr;
  }
  static void ShowGate() { world().Find("PictureMakerManager")->SendMessage("ShowParentalGate", {}, true); }
  // A finger down and up again one frame later, somewhere on the part's drawn rectangle.
  static void Tap(const std::string& part, std::mt19937& hand) {
    engine::Object* o = world().Find("Parent Gate(Clone)/Panel/WindowPanel/" + part);
    ASSERT_NE(o, nullptr) << part;
    const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
    std::uniform_real_distribution<float> across(0.15f, 0.85f);
    const Vec2 at{r.x + r.width * across(hand), r.y + r.height * across(hand)};
    Input::FingerDown(1, at);
    world().Frame(kFrame);
    Input::FingerUp(1, at);
  }
};

TEST_F(ParentalGateMashingTest, TenThousandRandomTapsAtAChildsPaceAlmostNeverGetThrough) {
  ASSERT_TRUE(world().LoadSceneNow("Gallery"));
  Run(0.5f);
  ParentalGate* gate = Gate();
  ASSERT_NE(gate, nullptr);

  const std::vector<std::string> parts{"Keypad/Key0", "Keypad/Key1", "Keypad/Key2", "Keypad/Key3",
                                       "Keypad/Key4", "Keypad/Key5", "Keypad/Key6", "Keypad/Key7",
                                       "Keypad/Key8", "Keypad/Key9", "Keypad/Backspace", "Cancel"};
  std::mt19937 hand(4242);  // the child's own choices, apart from the game's random numbers
  std::uniform_real_distribution<float> pause(0.2f, 0.6f);  // two to five taps a second
  std::uniform_int_distribution<size_t> pick(0, parts.size() - 1);
  int passes = 0, openings = 0, keyTaps = 0;
  int wrongAnswers = 0, lastWrongCount = 0;
  float longestRest = 0;
  for (int press = 0; press < 10000; ++press) {
    Run(pause(hand));
    if (!gate->isOpen()) {
      ShowGate();
      ++openings;
      // Count what gets through, then let the picture maker carry on as it would.
      auto ask = gate->callbackOnSuccess;
      gate->callbackOnSuccess = [&passes, ask](bool ok) {
        passes += ok;
        if (ask) ask(ok);
      };
      continue;
    }
    Tap(parts[pick(hand)], hand);
    ++keyTaps;
    if (ParentalGateWait::wrongAnswers() > lastWrongCount) ++wrongAnswers;
    lastWrongCount = ParentalGateWait::wrongAnswers();
    longestRest = std::max(longestRest, ParentalGateWait::restLength());
  }
  std::printf("parental gate, 10000 random taps at a child's pace: %d passes (%d openings, %d taps on the gate, "
              "%d answers judged wrong, the keypad resting %g s at most)\n",
              passes, openings, keyTaps, wrongAnswers, static_cast<double>(longestRest));
  EXPECT_LE(passes, 1);
  EXPECT_GT(openings, 100) << "the child kept closing and opening the gate";
  Run(2);
  EXPECT_EQ(world().activeSceneName(), "Gallery");
}

TEST_F(ParentalGateMashingTest, TheRestGoesOnInTheNextScene) {
  ASSERT_TRUE(world().LoadSceneNow("Gallery"));
  Run(0.5f);
  ShowGate();
  ParentalGate* gate = Gate();
  ASSERT_NE(gate, nullptr);
  const int sum = gate->first + gate->second;
  gate->SendMessage("On" + std::to_string(sum <= 9 ? (sum + 1) % 10 : 9) + "Clicked");  // wrong
  ASSERT_TRUE(gate->isResting());
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Run(0.5f);
  ShowGate();
  gate = Gate();
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(gate->isResting()) << "the Savana's own gate rests too";
  int passes = 0;
  gate->callbackOnSuccess = [&passes](bool ok) { passes += ok; };
  const int right = gate->first + gate->second;
  for (char c : std::to_string(right)) gate->SendMessage(std::string("On") + c + "Clicked");
  EXPECT_EQ(passes, 0);
}

}  // namespace
