// Saved-scene files come back from the data folder: reading any bytes must never crash, and what
// reads must write and read back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/pictures/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto state = zoravel::GameState::FromJson(text);
  if (!state) return 0;
  std::string again = state->ToJson();
  auto back = zoravel::GameState::FromJson(again);
  if (!back || back->positions.size() != state->positions.size()) std::abort();
  for (size_t i = 0; i < state->positions.size(); ++i)
    if (!(back->positions.entries()[i] == state->positions.entries()[i])) std::abort();
  return 0;
}
