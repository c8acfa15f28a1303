/*
 * Counts wins in the key-value store and, on two of them, starts a delayed review request. The
 * wait runs as a routine on the finale's component. The request runs on a fresh object, which
 * steps through the store's two asynchronous calls and then destroys itself.
 */
#include "game/finale/review_requests.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/store_review.h"
#include "engine/storage/key_value_store.h"

namespace zoravel {

ZV_COMPONENT(RequestReviewOnFinale) {
  t.field("secondsToWait", &RequestReviewOnFinale::secondsToWait);
  t.method("OnAllAnimalsStacked", &RequestReviewOnFinale::OnAllAnimalsStacked);
}
ZV_COMPONENT(AndroidReviewRequest) {}

void RequestReviewOnFinale::OnAllAnimalsStacked() {
  auto& store = engine::KeyValueStore::Instance();
  // n is the count before this win, so 0 means the first win and 2 the third; the new count is
  // stored before the wait begins.
  int n = store.GetInt(VictoryKey, 0);
  store.SetInt(VictoryKey, n + 1);
  if (n == 0 || n == 2) StartRoutine(RequestReviewDelayed());
}

engine::Routine RequestReviewOnFinale::RequestReviewDelayed() {
  co_await engine::WaitSeconds{secondsToWait};
  AndroidReviewRequest::RequestReview();
}

void AndroidReviewRequest::RequestReview() {
  engine::Object* o = engine::World::Get().CreateObject("AndroidReviewRequest");
  o->AddComponent<AndroidReviewRequest>()->StartReviewRequest();
}

void AndroidReviewRequest::StartReviewRequest() { StartRoutine(Request()); }

engine::Routine AndroidReviewRequest::Request() {
  auto flow = engine::StoreReview::RequestReviewFlow();
  while (!flow->isDone) co_await engine::NextFrame{};
  if (flow->error == 0) {
    auto launch = engine::StoreReview::LaunchReviewFlow(flow->reviewInfo);
    while (!launch->isDone) co_await engine::NextFrame{};
    if (launch->error == 0) co_await engine::NextFrame{};
  }
  // Reached whether the calls succeed or fail, so the attempt's object does not linger.
  engine::World::Get().Destroy(&object());
}

}  // namespace zoravel
