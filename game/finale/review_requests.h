// Asking for a store rating after the first and the third won level, 40 s into the finale.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zoravel {

class RequestReviewOnFinale : public engine::Component {
 public:
  float secondsToWait = 40;
  static inline const std::string VictoryKey = "VictoryKey";

  void OnAllAnimalsStacked();

 private:
  engine::Routine RequestReviewDelayed();
};

// One review attempt, on an object of its own that goes when the attempt ends.
class AndroidReviewRequest : public engine::Component {
 public:
  static void RequestReview();
  void StartReviewRequest();
  engine::Routine Request();
};

}  // namespace zoravel
