// The parental gate: the sums, the keys, wrong answers and the keypad's rest after them,
// cancelling, the shared flag, and the random questions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/services/scene_transition.h"
#include "engine/ui/canvas.h"
#include "game/app/global_vars.h"
#include "game/grownup/parental_gate.h"
#include "game/grownup/parental_gate_wait.h"
#include "support/render_fixture.h"

using namespace zoravel;

namespace {

class ParentalGateTest : public testing_support::RenderTest {
 protected:
  ParentalGateTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
  ParentalGate* gate = nullptr;
  engine::Object* root = nullptr;
  int successes = 0;

  void SetUp() override {
    RenderTest::SetUp();
    MakeCamera();
    root = world().Instantiate("Parent Gate");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->name, "Parent Gate(Clone)");
    gate = root->transform().Find("Manager")->object().GetComponent<ParentalGate>();
    ASSERT_NE(gate, nullptr);
    Frames(1);
  }
  void Open(int a, int b) {
    gate->Show([this](bool ok) { successes += ok; });
    gate->first = a;  // the question under test
    gate->second = b;
  }
  // Digits, '<' for backspace, 'x' for cancel.
  void Type(const std::string& keys) {
    for (char k : keys) {
      if (k == '<') gate->OnBackspaceClicked();
      else if (k == 'x') gate->OnCancelClicked();
      else gate->SendMessage(std::string("On") + k + "Clicked");
    }
  }
  bool canvasOn() const { return root->GetComponent<engine::Canvas>()->enabled(); }
  // Frames of a tenth of a second: for waits longer than any slide.
  static void TenthsOfASecond(int n) {
    for (int i = 0; i < n; ++i) world().Frame(0.1f);
  }
  // Until the keypad no longer rests after a wrong answer.
  void WaitOutTheRest() {
    for (int i = 0; i < 10 * 400 && gate->isResting(); ++i) TenthsOfASecond(1);
    ASSERT_FALSE(gate->isResting());
  }
  engine::Object* Part(const std::string& path) const { return root->transform().Find(path) ? &root->transform().Find(path)->object() : nullptr; }
  float keypadAlpha() const { return Part("Panel/WindowPanel/Keypad")->GetComponent<engine::CanvasGroup>()->alpha; }
  bool ringShown() const { return Part("Panel/WindowPanel/Rest")->activeInHierarchy(); }
  std::string restTime() const { return Part("Panel/WindowPanel/Rest/Time")->GetComponent<engine::Text>()->text; }
};

TEST_F(ParentalGateTest, SumsAsATable) {
  struct Case {
    int a, b;
    std::string keys;
    bool success;
    bool closing;  // judged wrong (closes in 1 s) or right
  };
  const Case cases[] = {
      {4, 3, "7", true, true},  {4, 3, "8", false, true},  // one digit decides a one-digit sum
      {6, 7, "1", false, false}, {6, 7, "13", true, true}, {6, 7, "14", false, true},
      {5, 5, "10", true, true}, {5, 5, "0", false, false}, {5, 5, "01", false, true},
      {6, 7, "1<13", true, true}, {8, 8, "16", true, true},
  };
  for (const auto& c : cases) {
    successes = 0;
    Open(c.a, c.b);
    Type(c.keys);
    EXPECT_EQ(successes, c.success ? 1 : 0) << c.a << "+" << c.b << " typing " << c.keys;
    Frames(90);  // 1.5 s: a wrong answer has closed by now
    EXPECT_EQ(!gate->isOpen(), c.closing) << c.a << "+" << c.b << " typing " << c.keys;
    gate->Hide();
    Frames(40);
    WaitOutTheRest();
  }
}

TEST_F(ParentalGateTest, AfterAWrongAnswerTheKeysAreIgnoredUntilItCloses) {
  Open(4, 3);
  Type("8");
  EXPECT_EQ(gate->QuestionText(), "4 + 3 = ?") << "the entry is cleared";
  Type("7");  // the right sum, typed in the second before the panel closes
  EXPECT_EQ(successes, 0);
  Frames(60);
  EXPECT_TRUE(GlobalVars::ParentalGateIsShown) << "still sliding away";
  Frames(30);
  EXPECT_FALSE(GlobalVars::ParentalGateIsShown);
  EXPECT_FALSE(canvasOn());
  WaitOutTheRest();
  Open(2, 2);  // a new Show starts afresh
  Type("4");
  EXPECT_EQ(successes, 1);
}

TEST_F(ParentalGateTest, EachWrongAnswerInARowRestsTheKeypadTwiceAsLongUntilARightOne) {
  const std::pair<int, float> waits[] = {{0, 0},   {1, 5},    {2, 10},   {3, 20},     {4, 40},
                                         {6, 160}, {7, 300},  {40, 300}, {5000, 300}};
  for (const auto& [wrong, wait] : waits) EXPECT_FLOAT_EQ(ParentalGateWait::WaitAfter(wrong), wait) << wrong;

  // Played on the gate: each step's keys on 4 + 3, then the keypad left alone until it answers.
  struct Step {
    std::string keys;
    float rest;  // how long the keypad then rests
  };
  const Step steps[] = {{"8", 5}, {"9", 10}, {"7", 0}, {"2", 5}};
  for (const Step& step : steps) {
    successes = 0;
    Open(4, 3);
    Type(step.keys);
    EXPECT_EQ(successes, step.rest == 0 ? 1 : 0) << step.keys;
    const double from = engine::Time::time;
    EXPECT_EQ(gate->isResting(), step.rest > 0) << step.keys;
    Frames(90);  // closed again
    EXPECT_FALSE(gate->isOpen()) << step.keys;
    WaitOutTheRest();
    if (step.rest > 0) {
      EXPECT_NEAR(engine::Time::time - from, step.rest, 0.1) << step.keys;
    }
  }
}

TEST_F(ParentalGateTest, TheRestingKeypadAnswersNothingAndATapOnItStartsTheRestOver) {
  Open(4, 3);
  Type("8");  // wrong: the keypad rests 5 s, from now
  EXPECT_TRUE(ringShown()) << "greyed with its ring from the wrong answer on";
  Frames(90);
  EXPECT_FALSE(gate->isOpen());
  Frames(60);
  Open(4, 3);  // 2.5 s into the rest
  Frames(1);
  EXPECT_TRUE(gate->isResting());
  EXPECT_TRUE(ringShown());
  EXPECT_FLOAT_EQ(keypadAlpha(), gate->restKeypadAlpha);
  EXPECT_EQ(restTime(), "0:03");
  // Half the rest gone: the first half of the dots filled, the others not yet.
  auto dot = [this](int i) { return Part("Panel/WindowPanel/Rest/Dot" + std::to_string(i))->GetComponent<engine::Image>()->color; };
  EXPECT_NEAR(dot(0).b, 0xf5 / 255.0f, 1e-3);
  EXPECT_NEAR(dot(4).b, 0xf5 / 255.0f, 1e-3);
  EXPECT_NEAR(dot(7).b, 0xcb / 255.0f, 1e-3);
  EXPECT_NEAR(dot(11).b, 0xcb / 255.0f, 1e-3);
  Frames(29);
  Keep(Frame(), "parental_gate_resting");

  Type("7");  // the right sum, on the resting keypad
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(gate->isOpen());
  EXPECT_EQ(gate->QuestionText(), "4 + 3 = ?");
  EXPECT_FLOAT_EQ(ParentalGateWait::Remaining(), 5) << "the tap started the rest over";
  Frames(1);
  EXPECT_EQ(restTime(), "0:05");
  TenthsOfASecond(45);
  Type("<");  // backspace on the empty entry counts too
  EXPECT_FLOAT_EQ(ParentalGateWait::Remaining(), 5);
  TenthsOfASecond(48);
  EXPECT_TRUE(gate->isResting());
  TenthsOfASecond(3);
  EXPECT_FALSE(gate->isResting()) << "left alone for the whole rest";
  EXPECT_FALSE(ringShown());
  EXPECT_FLOAT_EQ(keypadAlpha(), 1);
  Type("7");
  EXPECT_EQ(successes, 1);
}

TEST_F(ParentalGateTest, CancelStillClosesTheRestingGateAndTheRestRunsOnWhileItIsClosed) {
  Open(4, 3);
  Type("8");
  Frames(90);
  Open(4, 3);
  Frames(10);
  const float left = ParentalGateWait::Remaining();
  gate->OnCancelClicked();
  EXPECT_FLOAT_EQ(ParentalGateWait::Remaining(), left);
  Frames(5);
  Type("7");  // on the greyed keys sliding away: the rest starts over, nothing is let through
  EXPECT_FLOAT_EQ(ParentalGateWait::Remaining(), ParentalGateWait::kFirstWait);
  EXPECT_EQ(successes, 0);
  Frames(30);
  EXPECT_FALSE(gate->isOpen());
  EXPECT_FALSE(GlobalVars::ParentalGateIsShown);
  EXPECT_TRUE(gate->isResting()) << "the rest goes on while the gate is closed";
}

// Scene changes asked for, kept instead of made (the gate stays to take more keys).
class RecordingTransition : public engine::SceneTransition {
 public:
  std::vector<std::string> loads;
  void LoadScene(const std::string& sceneName) override { loads.push_back(sceneName); }
};

TEST_F(ParentalGateTest, TheGateAnswersOncePerOpening) {
  struct Case {
    std::string keys;         // typed while the gate is open
    std::string whileClosing;  // typed during the closing slide that follows
    int answers;
  };
  const Case cases[] = {
      {"7", "7", 1},    // the right digit again
      {"7", "<7", 1},   // backspace, then the right digit
      {"7", "x7", 1},   // cancel, then the right digit
      {"x", "7", 0},    // cancelled: a right sum while it slides away lets nothing through
  };
  RecordingTransition transition;
  engine::SceneTransition::Set(&transition);
  for (bool toScene : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = (toScene ? "to a scene, " : "with a callback, ") + c.keys + " then " + c.whileClosing;
      successes = 0;
      transition.loads.clear();
      if (toScene) gate->Show("Credits");
      else gate->Show([this](bool ok) { successes += ok; });
      gate->first = 4;
      gate->second = 3;
      Type(c.keys);
      Frames(5);
      EXPECT_TRUE(GlobalVars::ParentalGateIsShown) << what << ": still sliding away";
      Type(c.whileClosing);
      Frames(40);
      EXPECT_EQ(successes + static_cast<int>(transition.loads.size()), c.answers) << what;
      EXPECT_FALSE(gate->isOpen()) << what;
      EXPECT_FALSE(GlobalVars::ParentalGateIsShown) << what;
    }
  }
  engine::SceneTransition::Set(nullptr);
  // The next opening answers again.
  Open(2, 2);
  Type("4");
  EXPECT_EQ(successes, 1);
}

TEST_F(ParentalGateTest, OpeningShowsTheQuestionAndClosingEndsTheFlag) {
  EXPECT_FALSE(canvasOn()) << "invisible until shown";
  engine::AudioBank::ClearFired();
  gate->Show("Credits");
  EXPECT_GE(gate->first, 1);
  EXPECT_LE(gate->first, 9);
  EXPECT_TRUE(GlobalVars::ParentalGateIsShown);
  EXPECT_TRUE(canvasOn());
  Frames(30);
  auto open = Frame();
  Keep(open, "parental_gate_open");
  EXPECT_EQ(gate->QuestionText(), std::to_string(gate->first) + " + " + std::to_string(gate->second) + " = ?");
  gate->OnCancelClicked();
  EXPECT_TRUE(GlobalVars::ParentalGateIsShown) << "until the closing slide has ended";
  Frames(30);
  EXPECT_FALSE(GlobalVars::ParentalGateIsShown);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(world().activeSceneName(), "") << "cancelling never changes scene";
}

TEST_F(ParentalGateTest, APendingCloseNeverClosesAGateOpenedAgain) {
  Open(4, 3);
  Type("9");  // wrong: closes in 1 s
  Frames(10);
  gate->OnCancelClicked();
  Frames(5);
  Open(1, 1);  // reopened within that second
  Frames(120);
  EXPECT_TRUE(gate->isOpen());
  EXPECT_TRUE(canvasOn());
  EXPECT_TRUE(GlobalVars::ParentalGateIsShown);
}

TEST_F(ParentalGateTest, LeavingTheSceneWithTheGateOpenClearsTheFlag) {
  Open(1, 2);
  EXPECT_TRUE(GlobalVars::ParentalGateIsShown);
  world().Destroy(root);
  Frames(1);
  EXPECT_FALSE(GlobalVars::ParentalGateIsShown);
}

TEST_F(ParentalGateTest, AddendsAreOneToEightAndNineOnlyOnAnExactDraw) {
  int nines = 0;
  for (int i = 0; i < 300; ++i) {
    gate->Show("Credits");
    EXPECT_GE(gate->first, 1);
    EXPECT_LE(gate->first, 9);
    nines += gate->first == 9;
    gate->Hide();
  }
  EXPECT_LT(nines, 3);
}

// The questions in order, as the gate draws them each time it opens.
std::vector<std::pair<int, int>> Questions(ParentalGate* gate, int count) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < count; ++i) {
    gate->Show("Credits");
    out.emplace_back(gate->first, gate->second);
    gate->Hide();
  }
  return out;
}

TEST_F(ParentalGateTest, QuestionsDifferFromOneSystemSeedToAnotherAndRepeatForTheSameSeed) {
  const uint32_t one = engine::Random::SystemSeed(), other = engine::Random::SystemSeed();
  EXPECT_NE(one, other);
  engine::Random::Seed(one);
  const auto first = Questions(gate, 20);
  engine::Random::Seed(other);
  const auto second = Questions(gate, 20);
  EXPECT_NE(first, second);
  engine::Random::Seed(one);
  EXPECT_EQ(Questions(gate, 20), first) << "a seeded run repeats exactly";
  engine::Random::Seed(engine::Random::kFixedSeed);
  const auto fixed = Questions(gate, 20);
  engine::Random::Seed(engine::Random::kFixedSeed);
  EXPECT_EQ(Questions(gate, 20), fixed);
}

}  // namespace
