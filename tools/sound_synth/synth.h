// Small, deterministic sound synthesis for the game's clips: oscillators with gliding pitch, soft
// noise, gentle filters and envelopes. Everything is mono float at 22050 Hz.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

using Buf = std::vector<float>;

// A repeatable noise source: the same seed gives the same sound on every machine.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next();  // -1..1
  float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

uint32_t Hash(const std::string& s);

size_t Samples(float seconds);
Buf Silence(float seconds);

// A tone whose frequency follows freq(t) (t in seconds), with harmonics k = 1..maxHarmonics at
// amplitude 1/k^rolloff, none above 5 kHz.
Buf Tone(float seconds, const std::function<float(float)>& freq, float rolloff = 8, int maxHarmonics = 1);
Buf WhiteNoise(float seconds, Noise& noise);

void LowPass(Buf& b, float cutoffHz);
void HighPass(Buf& b, float cutoffHz);
// A resonant band pass (state-variable filter); q around 1..10.
Buf BandPass(const Buf& b, float centerHz, float q);

// Envelopes: smooth attack and release (raised cosine), or a struck decay.
void ShapeAttackRelease(Buf& b, float attack, float release);
void ShapeDecay(Buf& b, float attack, float tau);
// Multiplies by 1 - depth/2 * (1 + sin(2 pi hz t)): a soft purr or growl.
void Tremolo(Buf& b, float hz, float depth);

void MixInto(Buf& dst, const Buf& src, float atSeconds, float gain = 1);
void Scale(Buf& b, float gain);
float Peak(const Buf& b);
float Rms(const Buf& b);
// Scales to the given peak (0..1); also gently rounds off the top end and the edges.
void Finish(Buf& b, float peak);

// 16-bit mono WAV at kRate.
bool WriteWav(const std::string& path, const Buf& b);

}  // namespace synth
