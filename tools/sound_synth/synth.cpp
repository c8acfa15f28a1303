/*
 * Builds and shapes mono sound in memory as plain buffers of floats at kRate. A clip usually
 * begins as a tone, noise or silence, passes through filters and envelopes that mostly edit the
 * buffer in place, is layered with others by MixInto, then levelled by Finish and saved by
 * WriteWav. The filters keep no state between calls, so a buffer must be filtered whole and not in
 * pieces. Only the Noise object carries state from one call to the next.
 */
#include "sound_synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace synth {

// An xorshift step: a state of zero would stay zero for good, which is why the constructor
// replaces a zero seed. The low 24 bits are then mapped from 0..16777215 to about -1..1.
float Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
}

// FNV-1a over the bytes. Reading them as unsigned gives text outside ASCII the same hash whether
// or not char is signed.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Rounds to the nearest sample, so 0.004 s (88.2 samples) gives 88; a negative time counts as
// zero.
size_t Samples(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kRate + 0.5f); }
Buf Silence(float seconds) { return Buf(Samples(seconds), 0.0f); }

Buf Tone(float seconds, const std::function<float(float)>& freq, float rolloff, int maxHarmonics) {
  Buf b(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float f = freq(t);
    float v = 0, norm = 0;
    for (int k = 1; k <= maxHarmonics; ++k) {
      if (f * k > 5000) break;
      const float a = 1.0f / std::pow(static_cast<float>(k), rolloff);
      v += a * std::sin(static_cast<float>(phase * k));
      norm += a;
    }
    b[i] = norm > 0 ? v / norm : 0;
    // Phase is summed step by step instead of computed as f * t, so a gliding frequency bends the
    // wave without jumps. Dividing by norm above keeps the result within -1..1 however many
    // harmonics stay below the limit.
    phase += 2 * kPi * f / kRate;
    // Removes 1000 whole turns, which changes no harmonic because k is a whole number, and keeps
    // the sine's float argument small enough to be precise.
    if (phase > 2 * kPi * 1000) phase -= 2 * kPi * 1000;
  }
  return b;
}

Buf WhiteNoise(float seconds, Noise& noise) {
  Buf b(Samples(seconds));
  for (float& s : b) s = noise.Next();
  return b;
}

void LowPass(Buf& b, float cutoffHz) {
  const float a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
  float y = 0;
  for (float& s : b) s = y += a * (s - y);
}

void HighPass(Buf& b, float cutoffHz) {
  const float a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
  float y = 0;
  // y follows the slow part of the signal as in LowPass, and what is left after subtracting it is
  // the fast part.
  for (float& s : b) {
    y += a * (s - y);
    s -= y;
  }
}

Buf BandPass(const Buf& b, float centerHz, float q) {
  Buf out(b.size());
  const float f = 2 * std::sin(kPi * std::min(centerHz, 5000.0f) / kRate);
  const float damp = 1 / q;
  float low = 0, band = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float high = b[i] - low - damp * band;
    band += f * high;
    low += f * band;
    out[i] = band;
  }
  return out;
}

void ShapeAttackRelease(Buf& b, float attack, float release) {
  const size_t n = b.size();
  // Both lengths are capped at the clip's own, so on a short clip the two fades overlap and
  // multiply.
  const size_t na = std::min(n, Samples(attack)), nr = std::min(n, Samples(release));
  for (size_t i = 0; i < na; ++i) b[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(na));
  for (size_t i = 0; i < nr; ++i)
    b[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(nr));
}

void ShapeDecay(Buf& b, float attack, float tau) {
  const size_t na = std::min(b.size(), Samples(attack));
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float e = std::exp(-t / tau);
    if (i < na) e *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(na));
    b[i] *= e;
  }
}

void Tremolo(Buf& b, float hz, float depth) {
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    b[i] *= 1 - depth * 0.5f * (1 + std::sin(2 * kPi * hz * t));
  }
}

void MixInto(Buf& dst, const Buf& src, float atSeconds, float gain) {
  const size_t at = Samples(atSeconds);
  // Grows dst with silence when src runs past its end. src must be another buffer, since growing
  // dst would change src.size() too.
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += gain * src[i];
}

void Scale(Buf& b, float gain) {
  for (float& s : b) s *= gain;
}

float Peak(const Buf& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::fabs(s));
  return p;
}

float Rms(const Buf& b) {
  if (b.empty()) return 0;
  double sum = 0;
  for (float s : b) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

void Finish(Buf& b, float peak) {
  // Round off anything sharp above 5 kHz, twice for a gentle slope, and remove any offset.
  LowPass(b, 5000);
  LowPass(b, 5000);
  HighPass(b, 30);
  // Short fades at both ends so no clip starts or stops with a click.
  ShapeAttackRelease(b, 0.004f, 0.01f);
  // Scaling comes last because the filters and fades change the peak. A silent clip is left as it
  // is.
  const float p = Peak(b);
  if (p > 0) Scale(b, peak / p);
}

bool WriteWav(const std::string& path, const Buf& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Writes the lowest byte first, as WAV requires, whatever the machine's own byte order.
  auto u32 = [&](uint32_t v) {
    unsigned char c[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(c, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    unsigned char c[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(c, 1, 2, f);
  };
  const uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts all that follows this field: one second is 44100 data bytes, so 44136.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float s : b) {
    // Without the clamp a sample of 1.5 would overflow 16 bits and wrap to the opposite sign.
    const float c = std::max(-1.0f, std::min(1.0f, s));
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767))));
  }
  return std::fclose(f) == 0;
}

}  // namespace synth
