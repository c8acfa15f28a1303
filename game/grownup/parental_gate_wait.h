// How long the parental gate's keypad rests after wrong answers. One record for the whole
// process: a child who mashes the keys in one scene finds the keypad still resting in the next.
//
// A wrong answer rests the keypad for kFirstWait seconds, and each further wrong answer in a row
// for twice as long as the one before, up to kLongestWait. While it rests, the keys answer
// nothing, and a tap on one of them starts the rest over: a child who keeps tapping never has
// another answer judged, while a grown-up who leaves the keypad alone waits it out. A right
// answer forgets the wrong ones. The rest runs on game time, whether the gate is shown or not.
#pragma once

namespace zoravel {

class ParentalGateWait {
 public:
  static constexpr float kFirstWait = 5;
  static constexpr float kLongestWait = 300;

  // The rest after this many wrong answers in a row (0 for none).
  static float WaitAfter(int wrongAnswers);

  static void WrongAnswer();
  static void RightAnswer();
  // A key was tapped while resting: the rest starts again from now.
  static void StartOver();

  static bool IsResting();
  // Seconds left of the rest (0 when not resting).
  static float Remaining();
  // How much of the rest has gone by: 0 as it starts, 1 when it is over.
  static float Progress();
  static int wrongAnswers() { return wrongAnswers_; }
  // The length of the current (or last) rest.
  static float restLength() { return restLength_; }

  // As the program starts: no wrong answers, no rest.
  static void Reset();

 private:
  static double Elapsed();
  static inline int wrongAnswers_ = 0;
  static inline double restStart_ = 0;
  static inline float restLength_ = 0;
};

}  // namespace zoravel
