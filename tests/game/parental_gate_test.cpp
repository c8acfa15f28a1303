// The parental gate: the sums, the keys, wrong answers, cancelling, and the shared flag.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio_bank.h"
#include "engine/services/scene_transition.h"
#include "engine/ui/canvas.h"
#include "game/app/global_vars.h"
#include "game/grownup/parental_gate.h"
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
  Open(2, 2);  // a new Show starts afresh
  Type("4");
  EXPECT_EQ(successes, 1);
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

}  // namespace
