// Touch phases built from raw finger events, frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/input.h"
#include "support/world_fixture.h"

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Feeds scripted finger events into the static Input state, runs frames and checks what Input
// reports after each one. The table test joins the touch list into one string through PhaseName
// and Snapshot, so a single comparison covers the ids, phases and order of a whole frame. The
// other tests also read the mouse getters and the movement delta. Events must be reported before
// the Frames call that is to show them.
std::string PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "B";
    case TouchPhase::Moved: return "M";
    case TouchPhase::Stationary: return "S";
    case TouchPhase::Ended: return "E";
    case TouchPhase::Canceled: return "C";
  }
  return "?";
}

// What the frame showed: "id:phase" per touch, joined by spaces.
std::string Snapshot() {
  std::string out;
  // The separator is left out only before the first touch, so a frame without touches gives an
  // empty string, which the cases use for "nothing left".
  for (const auto& t : Input::touches()) out += (out.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + PhaseName(t.phase);
  return out;
}

class InputTest : public testing_support::WorldTest {};

TEST_F(InputTest, PhasesPerFrameForScriptedSequences) {
  struct Step {
    std::function<void()> events;  // reported before the frame
    const char* expect;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"tap spread over frames",
       {{[] { Input::FingerDown(1, {10, 10}); }, "1:B"},
        {[] {}, "1:S"},
        {[] { Input::FingerMove(1, {12, 10}); }, "1:M"},
        {[] { Input::FingerMove(1, {12, 10}); }, "1:S"},  // a move to the same place is no movement
        {[] { Input::FingerUp(1, {12, 10}); }, "1:E"},
        {[] {}, ""}}},
      {"down and up between two frames shows both",
       {{[] { Input::FingerDown(2, {5, 5}); Input::FingerUp(2, {5, 5}); }, "2:B"}, {[] {}, "2:E"}, {[] {}, ""}}},
      {"cancel is not an end",
       {{[] { Input::FingerDown(3, {1, 1}); }, "3:B"}, {[] { Input::FingerCancel(3); }, "3:C"}, {[] {}, ""}}},
      {"two fingers in the order they went down",
       {{[] { Input::FingerDown(7, {1, 1}); }, "7:B"},
        {[] { Input::FingerDown(4, {2, 2}); }, "7:S 4:B"},
        {[] { Input::FingerUp(7, {1, 1}); Input::FingerMove(4, {3, 3}); }, "7:E 4:M"},
        {[] {}, "4:S"}}},
      {"resume ends every finger still down",
       {{[] { Input::FingerDown(1, {1, 1}); Input::FingerDown(2, {2, 2}); }, "1:B 2:B"},
        {[] { Input::EndAllFingers(); }, "1:E 2:E"},
        {[] {}, ""}}},
  };
  for (const auto& c : cases) {
    // Input is static and outlives a case: the two-finger case ends with finger 4 still down,
    // which would otherwise show up in the next one.
    Input::Reset();
    int frame = 0;
    for (const auto& step : c.steps) {
      step.events();
      Frames(1);
      EXPECT_EQ(Snapshot(), step.expect) << c.name << ", frame " << frame;
      ++frame;
    }
  }
}

TEST_F(InputTest, DeltaAndMouseMirrorTheMouseFinger) {
  Input::FingerDown(Input::kMouseFinger, {100, 50});
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::FingerMove(Input::kMouseFinger, {110, 40});
  Input::FingerMove(Input::kMouseFinger, {130, 45});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  // Both moves fall into one frame, so the delta spans them: from (100, 50) to (130, 45) is (30,
  // -5), not just the last move's (20, 5).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{30, -5}));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{130, 45}));
  Input::FingerUp(Input::kMouseFinger, {130, 45});
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, BlockedInputIgnoresNewFingersButEndsOldOnes) {
  Input::FingerDown(1, {1, 1});
  Frames(1);
  Input::SetBlocked(true);
  Input::FingerDown(2, {2, 2});
  Input::FingerUp(1, {1, 1});
  Frames(1);
  EXPECT_EQ(Snapshot(), "1:E");
  // Finger 2 went down while input was blocked. Its press is dropped rather than held back, so
  // unblocking must not make it appear.
  Input::SetBlocked(false);
  Frames(1);
  EXPECT_EQ(Snapshot(), "");
}

}  // namespace
