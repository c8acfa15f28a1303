// The animals' shared animation vocabulary: each situation's animation by value, and the name
// table that turns a value into the skeleton's animation name, with an optional colour suffix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zoravel {

// Stored as these integers in scenes: never renumber.
enum class Animation : int32_t {
  None = 0,
  Happy = 1,
  Swing = 2,
  SwingBlink = 3,
  Touch = 4,
  Underwater = 5,
  UnderwaterBlink = 6,
  Flying = 7,
  FlyingBlink = 8,
};

// The name of a value in the table ("swing_blink"); "" for None and anything outside 1..8.
const std::string& AnimationTableName(Animation a);

// One per animated animal. With a modifier every name gets "_" and the modifier ("swing_green";
// None gives "_green", which no skeleton has: the runtime then keeps what plays and warns).
struct Animations {
  std::optional<std::string> modifier;

  std::string animationName(Animation a) const;
};

}  // namespace zoravel
