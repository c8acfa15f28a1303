// The soundtrack of a video clip: the first Vorbis stream of an Ogg file, decoded to a mono clip
// the engine's audio plays. A clip with no sound (or a damaged one) gives nullptr and a reason.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

// At most this many seconds of sound are decoded (a trailer lasts a few).
constexpr double kMaxSoundtrackSeconds = 120;

ClipPtr ReadSoundtrack(const std::string& bytes, const std::string& name, std::string& error);

}  // namespace engine
