// Every clip the game ships and the sound bank that names them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sound_synth/synth.h"

namespace synth {

struct Clip {
  std::string path;  // below assets/sounds/
  Buf samples;
};

std::vector<Clip> BuildClips();
nlohmann::ordered_json BuildBank();

}  // namespace synth
