// Store rating requests after won levels.
#include <gtest/gtest.h>

#include "engine/services/store_review.h"
#include "engine/storage/key_value_store.h"
#include "game/finale/review_requests.h"
#include "support/world_fixture.h"

using zoravel::RequestReviewOnFinale;

namespace {

// Follows a won level to the store rating request: the win message raises a stored counter, and
// wins 1 and 3 launch a request about 40 seconds later. Time passes by stepping frames. The wait
// ends with the level, while the counter stays in the key-value store.
class ReviewRequestsTest : public testing_support::WorldTest {
 protected:
  RequestReviewOnFinale* Finale() {
    auto* r = world().CreateObject("Finale")->AddComponent<RequestReviewOnFinale>();
    Frames(1);
    return r;
  }
  // Counts 60 frames to a second plus 2 spare: 39 s is 2342 frames and 1.5 s is 92, together about
  // 40.6 s, just past the 40 s wait.
  static void Seconds(float s) { Frames(static_cast<int>(s * 60) + 2); }
};

TEST_F(ReviewRequestsTest, AsksAfterTheFirstAndThirdWinOnly) {
  struct Case {
    int win;
    bool asks;
  };
  for (Case c : {Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, false}}) {
    // The launch count runs on through the loop, so each win is measured against its value
    // beforehand.
    int before = engine::StoreReview::launchedCount();
    RequestReviewOnFinale* r = Finale();
    r->SendMessage("OnAllAnimalsStacked");
    EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), c.win);
    Seconds(39);
    EXPECT_EQ(engine::StoreReview::launchedCount(), before) << "not before 40 s, win " << c.win;
    Seconds(1.5f);
    EXPECT_EQ(engine::StoreReview::launchedCount(), before + (c.asks ? 1 : 0)) << "win " << c.win;
    EXPECT_EQ(world().Find("AndroidReviewRequest"), nullptr) << "the attempt's object goes when it ends";
    world().Destroy(&r->object());
    Frames(1);
  }
}

TEST_F(ReviewRequestsTest, LeavingTheLevelLosesThePendingRequestButKeepsTheCount) {
  world().LoadSceneNow("A");
  RequestReviewOnFinale* r = Finale();
  r->SendMessage("OnAllAnimalsStacked");
  Seconds(30);
  world().LoadScene("B");
  // 30 and 20 seconds add up to 50, so a request that survived the scene change would have
  // launched by now.
  Seconds(20);
  EXPECT_EQ(engine::StoreReview::launchedCount(), 0);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), 1);
}

TEST_F(ReviewRequestsTest, ServiceErrorsEndTheAttemptQuietly) {
  engine::StoreReview::SetFailure(-1);
  zoravel::AndroidReviewRequest::RequestReview();
  Frames(5);
  EXPECT_EQ(engine::StoreReview::launchedCount(), 0);
  EXPECT_EQ(world().Find("AndroidReviewRequest"), nullptr);
}

}  // namespace
