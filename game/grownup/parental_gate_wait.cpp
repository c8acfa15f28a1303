/*
 * Keeps the count of wrong answers in a row with the start and length of the current rest, and
 * works out everything else from the clock when asked, so nothing has to tick.
 */
#include "game/grownup/parental_gate_wait.h"

#include <algorithm>

#include "engine/core/time.h"

namespace zoravel {

namespace {
constexpr int kMostCounted = 1000;  // far past the longest rest; keeps the count from overflowing
}

float ParentalGateWait::WaitAfter(int wrongAnswers) {
  if (wrongAnswers <= 0) return 0;
  float wait = kFirstWait;
  // Each further wrong answer doubles the wait, so the third gives four times the first, up to the
  // cap.
  for (int i = 1; i < wrongAnswers && wait < kLongestWait; ++i) wait *= 2;
  return std::min(wait, kLongestWait);
}

void ParentalGateWait::WrongAnswer() {
  wrongAnswers_ = std::min(wrongAnswers_ + 1, kMostCounted);
  restStart_ = engine::Time::time;
  restLength_ = WaitAfter(wrongAnswers_);
}

void ParentalGateWait::RightAnswer() {
  wrongAnswers_ = 0;
  restLength_ = 0;
}

void ParentalGateWait::StartOver() {
  // Only the start moves; the length and the count stay.
  if (IsResting()) restStart_ = engine::Time::time;
}

double ParentalGateWait::Elapsed() {
  const double elapsed = engine::Time::time - restStart_;
  if (elapsed >= 0) return elapsed;
  restStart_ = engine::Time::time;  // the clock went back (a new world): the rest starts now
  return 0;
}

bool ParentalGateWait::IsResting() { return restLength_ > 0 && Elapsed() < restLength_; }

float ParentalGateWait::Remaining() {
  return IsResting() ? static_cast<float>(restLength_ - Elapsed()) : 0.0f;
}

float ParentalGateWait::Progress() {
  // Returning early also avoids dividing by a zero length.
  if (!IsResting()) return 1;
  return std::clamp(static_cast<float>(Elapsed() / restLength_), 0.0f, 1.0f);
}

void ParentalGateWait::Reset() {
  wrongAnswers_ = 0;
  restStart_ = 0;
  restLength_ = 0;
}

}  // namespace zoravel
