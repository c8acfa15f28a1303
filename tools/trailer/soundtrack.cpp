// The trailer's music, made like the game's: struck music-box notes over soft sustained chords, in
// the same gentle major key, with a rising "hop" for each jump onto the boat and a chime for the
// title.
#include <cmath>

#include "sound_synth/synth.h"
#include "trailer/sequence.h"

namespace trailer {

namespace {

float Hz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

synth::Buf Note(float midi, float seconds, float tau, int harmonics) {
  const float f = Hz(midi);
  synth::Buf b = synth::Tone(seconds, [f](float) { return f; }, 2.5f, harmonics);
  synth::ShapeDecay(b, 0.004f, tau);
  return b;
}

}  // namespace

std::vector<float> Soundtrack(int rate) {
  (void)rate;  // the synthesiser's own rate
  synth::Buf out = synth::Silence(kSeconds);
  const float beat = 60.0f / 112.0f;
  // C major, I - V - vi - IV, then a bright cadence under the title.
  const int chords[][3] = {{48, 52, 55}, {43, 47, 50}, {45, 48, 52}, {41, 45, 48}, {48, 52, 55}};
  const int tune[] = {72, 76, 79, 76, 74, 71, 74, 79, 76, 72, 69, 72, 77, 76, 74, 72, 76, 79, 84, 79};
  for (int bar = 0; bar < 5; ++bar) {
    for (int v = 0; v < 3; ++v) {
      synth::Buf pad = synth::Tone(beat * 4, [m = chords[bar][v]](float) { return Hz(static_cast<float>(m)); }, 6, 3);
      synth::ShapeAttackRelease(pad, 0.3f, 0.6f);
      synth::MixInto(out, pad, beat * 4 * static_cast<float>(bar), 0.10f);
    }
    for (int n = 0; n < 4; ++n)
      synth::MixInto(out, Note(static_cast<float>(tune[bar * 4 + n]), beat * 1.5f, 0.45f, 4),
                     beat * static_cast<float>(bar * 4 + n), 0.28f);
  }
  for (float at : Sequence::HopTimes()) {
    synth::Buf hop = synth::Tone(0.22f, [](float t) { return 330.0f + 1600.0f * t; }, 4, 2);
    synth::ShapeAttackRelease(hop, 0.01f, 0.1f);
    synth::MixInto(out, hop, at, 0.30f);
  }
  for (int i = 0; i < 3; ++i)
    synth::MixInto(out, Note(static_cast<float>(84 + 4 * i), 1.6f, 0.6f, 3), Sequence::kTitleAt + 0.12f * static_cast<float>(i), 0.25f);
  out.resize(synth::Samples(kSeconds));  // the last chord rings no longer than the pictures
  synth::Finish(out, 0.8f);
  return out;
}

}  // namespace trailer
