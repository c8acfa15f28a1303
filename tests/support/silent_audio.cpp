// Tests never open the sound device: every sound goes to the silent output and its play log.
#include "engine/audio/audio.h"

namespace {
const bool silent = (engine::Audio::UseSilentOutput(), true);
}
