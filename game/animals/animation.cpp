/*
 * Maps animation values to skeleton animation names through a table indexed by the enum value, and
 * registers the enum's own spellings with the engine separately.
 */
#include "game/animals/animation.h"

#include <vector>

#include "engine/core/field_codec.h"

namespace zoravel {

namespace {
// Listed in enum order, so a new value needs its entry at the same position.
const bool animationNames = (engine::EnumNames<Animation>::names = {"None", "Happy", "Swing", "SwingBlink", "Touch",
                                                                     "Underwater", "UnderwaterBlink", "Flying",
                                                                     "FlyingBlink"},
                             true);
}  // namespace

const std::string& AnimationTableName(Animation a) {
  static const std::vector<std::string> table = {"",           "happy",      "swing",
                                                 "swing_blink", "touch",      "underwater",
                                                 "underwater_blink", "flying", "flying_blink"};
  const int i = static_cast<int>(a);
  // Touch = 4 gives "touch"; 0, 9 or a negative number falls back to the empty entry.
  return i >= 1 && i <= 8 ? table[static_cast<size_t>(i)] : table[0];
}

std::string Animations::animationName(Animation a) const {
  // A copy, so that adding the suffix leaves the shared table unchanged.
  std::string name = AnimationTableName(a);
  if (modifier) name += "_" + *modifier;
  return name;
}

}  // namespace zoravel
