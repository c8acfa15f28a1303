// The store's in-app review service. A request is two asynchronous steps: ask for a review flow,
// then launch it; each reports only success or an error code. This desktop build has no store: it
// records and logs every request and reports success one frame later. Tests may make it fail.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct ReviewOperation {
  bool isDone = false;
  int error = 0;           // 0: no error
  std::string reviewInfo;  // what the flow request returned, for launching
};

class StoreReview {
 public:
  static std::shared_ptr<ReviewOperation> RequestReviewFlow();
  static std::shared_ptr<ReviewOperation> LaunchReviewFlow(const std::string& reviewInfo);

  // Review dialogs launched so far in this process.
  static int launchedCount();
  // Makes the next operations fail with this error code (0: succeed again).
  static void SetFailure(int errorCode);
  static void Reset();
};

}  // namespace engine
