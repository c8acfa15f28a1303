// The audio system in the frame: forgets ended voices after each frame; starts over in tests.
#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class AudioSystem : public System {
 public:
  void AfterFrame() override { Audio::Tick(); }
  void Reset() override {
    Audio::Reset();
    AudioBank::Reset();
  }
};
AudioSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 40), true);

}  // namespace
}  // namespace engine
