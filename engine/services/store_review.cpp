/*
 * Imitates the store with shared operation objects. Start fills in the error code at once and
 * queues the operation; the system's AfterFrame marks everything queued as done, so a caller keeps
 * the pointer and waits for isDone before reading the result.
 */
#include "engine/services/store_review.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
struct State {
  std::vector<std::shared_ptr<ReviewOperation>> pending;
  int launched = 0;
  int failure = 0;
};
State& S() {
  static State s;
  return s;
}

// Completes the operations started in a frame at the end of that frame, as a store would later.
class ReviewSystem : public System {
 public:
  void AfterFrame() override {
    // The queue keeps its own reference, so an operation completes even if the caller has dropped
    // it.
    auto ops = std::move(S().pending);
    S().pending.clear();
    for (auto& op : ops) op->isDone = true;
  }
  void Reset() override { StoreReview::Reset(); }
};
ReviewSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 50), true);

std::shared_ptr<ReviewOperation> Start(const std::string& info) {
  auto op = std::make_shared<ReviewOperation>();
  op->error = S().failure;
  op->reviewInfo = info;
  S().pending.push_back(op);
  return op;
}
}  // namespace

std::shared_ptr<ReviewOperation> StoreReview::RequestReviewFlow() { return Start("desktop-review"); }

std::shared_ptr<ReviewOperation> StoreReview::LaunchReviewFlow(const std::string& reviewInfo) {
  auto op = Start(reviewInfo);
  // A launch set to fail is not counted.
  if (op->error == 0) {
    ++S().launched;
    Log::Info("store review requested (this build has no store: nothing is shown)");
  }
  return op;
}

int StoreReview::launchedCount() { return S().launched; }
void StoreReview::SetFailure(int errorCode) { S().failure = errorCode; }
// Operations still queued are dropped without ever becoming done.
void StoreReview::Reset() { S() = State{}; }

}  // namespace engine
