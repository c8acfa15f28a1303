// Easing curves: how a tween's progress (0 at its start, 1 at its end) turns into the share of the
// way travelled. Every curve gives 0 at 0 and 1 at 1; back and elastic curves overshoot between.
#pragma once

namespace engine {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The curve a tween uses unless it is given another: a gentle slow-down at the end.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased share for progress t (t is clamped to 0..1).
float EaseValue(Ease ease, float t);

// The name of a curve as scenes spell it ("InOutBounce"), and back; false for an unknown name.
const char* EaseName(Ease ease);
bool EaseFromName(const char* name, Ease& out);

}  // namespace engine
