// The window frontend's finger numbering: small ids, reused once a finger lifts, 0 kept for the mouse.
#include <gtest/gtest.h>

#include "engine/frontend/window.h"
#include "engine/input/input.h"

using engine::FingerIds;

TEST(FingerIds, SmallestFreeIdFromOneAndReusedAfterLifting) {
  FingerIds ids;
  EXPECT_EQ(ids.Acquire(900000000001LL), 1);
  EXPECT_EQ(ids.Acquire(-5), 2);
  EXPECT_EQ(ids.Acquire(900000000001LL), 1);  // the same finger keeps its id
  EXPECT_EQ(ids.Acquire(77), 3);
  EXPECT_EQ(ids.Release(-5), 2);
  EXPECT_EQ(ids.Find(-5), -1);
  EXPECT_EQ(ids.Acquire(1234), 2);  // the freed id comes back
  EXPECT_EQ(ids.Release(424242), -1);  // an unknown finger lifting is ignored
  ids.Clear();
  EXPECT_EQ(ids.Acquire(8), 1);
  EXPECT_NE(ids.Acquire(9), engine::Input::kMouseFinger);
}
