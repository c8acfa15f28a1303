/*
 * Synthesises looping background music and a sea ambience, and encodes stereo clips as Ogg Vorbis.
 * BuildMusic passes a Piece to Render, which parses its chords and parts, makes a mono buffer per
 * note or drum hit and mixes these into a Stereo buffer with a tail past the loop's end. Reverb
 * runs before that tail is folded back onto the start, so the loop joins without a gap; Level and
 * StartOnAnEvenMoment then finish the clip. Within a piece, notes, drums, timing and loudness draw
 * from one Rng, so adding or reordering sounds changes the random numbers that later ones get.
 */
#include "sound_synth/music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace synth {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kHalfPi = 1.57079632679f;
using Mono = std::vector<float>;

// Rounds to the nearest whole frame and turns a negative time into 0, so the result can be used
// directly as a size or an offset.
size_t Frames(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kMusicRate + 0.5f); }
// Equal temperament with A4 = 69 at 440 Hz: twelve semitones double the frequency, so 81 gives 880
// Hz.
float Hz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// A repeatable noise source: the same seed gives the same piece on every machine.
struct Rng {
  // The state must not be 0: the shifts and xors would then give 0 for ever. The constructor swaps
  // a zero seed for a fixed constant.
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x2545F491u) {}
  float Next() {  // -1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Takes the low 24 bits, which a float holds exactly, and scales them from 0..2 down to -1..1.
    return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
  }
};

// Raised-cosine fade in over a, hold, and fade out over the last r seconds of len.
float Envelope(float t, float len, float a, float r) {
  float e = 1;
  // The test for a > 0 also avoids a division by zero when there is no fade in.
  if (a > 0 && t < a) e *= 0.5f - 0.5f * std::cos(3.14159265f * t / a);
  const float left = len - t;
  // Rounding in Frames can put the last sample at or just past len; left <= 0 pins it to silence.
  // The two fades multiply, so a sound shorter than a + r does not reach full level.
  if (r > 0 && left < r) e *= left <= 0 ? 0 : 0.5f - 0.5f * std::cos(3.14159265f * left / r);
  return e;
}

// ---------------- instruments ----------------

enum class Inst { MusicBox, Glock, Marimba, Kalimba, Flute, Whistle, Pluck, Horn, Pad, Bass, Strings };

// A sum of decaying partials: bells, music boxes, marimbas, kalimbas.
struct Partial {
  // ratio multiplies the note's frequency, and tau is the time in seconds in which the partial
  // falls to about 37% of its level.
  float ratio, amp, tau;
};
// Adds up one decaying sine per partial. With f = 1 the ratios are plain frequencies in Hz, which
// is how Drum uses it for sticks, jingles and the triangle.
Mono Struck(float f, float len, const std::vector<Partial>& partials, float attack) {
  Mono b(Frames(len));
  for (const Partial& p : partials) {
    const float fp = f * p.ratio;
    // Leaves out partials that are too high, well before they could fold back as false tones. A
    // marimba's 9.9 partial sounds on D6 (about 11.6 kHz) but is dropped on E6 (about 13.1 kHz).
    if (fp > 12000) continue;
    const float w = kTwoPi * fp / kMusicRate;
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = static_cast<float>(i) / kMusicRate;
      b[i] += p.amp * std::exp(-t / p.tau) * std::sin(w * static_cast<float>(i));
    }
  }
  // The partials may still be ringing when the buffer ends, so the last 50 ms fade to zero; a hard
  // cut would click.
  for (size_t i = 0; i < b.size(); ++i)
    b[i] *= Envelope(static_cast<float>(i) / kMusicRate, len, attack, 0.05f);
  return b;
}

// Harmonics 1..n at 1/k^rolloff with a vibrato; a breath of noise for the winds.
Mono Sustained(float f, float dur, float attack, float release, float rolloff, int harmonics, float vibrato,
               float breath, Rng& rng, float brightAttack = 0) {
  // The release comes after dur, so the buffer is longer than the note and its end overlaps
  // whatever starts next.
  const float len = dur + release;
  Mono b(Frames(len));
  // The vibrato changes the frequency from sample to sample, so the phase is added up step by
  // step. Computing it as frequency times time would make it jump.
  double phase = 0;
  float noiseLow = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kMusicRate;
    // The vibrato runs at 5.2 Hz and grows over the first 0.35 s, so a note starts on its true
    // pitch and short notes hardly waver.
    const float vib = 1 + vibrato * std::min(1.0f, t / 0.35f) * std::sin(kTwoPi * 5.2f * t);
    const float fi = f * vib;
    float v = 0, norm = 0;
    for (int k = 1; k <= harmonics; ++k) {
      // Harmonics rise in order, so the first one above 11 kHz ends the loop. If even the
      // fundamental is too high, norm stays 0 and the division below is skipped.
      if (fi * static_cast<float>(k) > 11000) break;
      // A higher rolloff gives a duller tone: at 2.2 the second harmonic has about 0.22 of the
      // first one's strength. With a brightAttack of 0.12 the upper harmonics start at 35% and are
      // full after 0.65 * 0.12 = 0.078 s.
      float a = 1.0f / std::pow(static_cast<float>(k), rolloff);
      // Brass opens up: the upper harmonics swell in with the attack.
      if (brightAttack > 0 && k > 1) a *= std::min(1.0f, 0.35f + t / brightAttack);
      v += a * std::sin(static_cast<float>(phase) * static_cast<float>(k));
      // Sums the full strengths, without the brightAttack factor, so dividing by norm bounds the
      // tone to -1..1 and still lets the swell be heard.
      norm += 1.0f / std::pow(static_cast<float>(k), rolloff);
    }
    phase += kTwoPi * fi / kMusicRate;
    // Takes off 64 whole turns at a time. Harmonic k sees 64 * k turns less, also a whole number,
    // so no sine jumps, and the float passed to sin stays small enough to be precise.
    if (phase > kTwoPi * 64) phase -= kTwoPi * 64;
    // Draws a random number per sample even when breath is 0, so a longer or shorter sustained
    // note shifts the random sequence for what follows it.
    noiseLow += 0.15f * (rng.Next() - noiseLow);
    b[i] = (norm > 0 ? v / norm : 0) + breath * noiseLow * 3;
    // The fade out is 20 ms longer than the release, so it begins just before dur is over.
    b[i] *= Envelope(t, len, attack, release + 0.02f);
  }
  return b;
}

// A plucked string (Karplus-Strong): a burst of soft noise that rings down a delay line.
Mono Plucked(float f, float dur, Rng& rng, float damping) {
  // The string rings for 0.6 s past its written length; the envelope fades out the last 0.25 s of
  // that.
  const float len = dur + 0.6f;
  Mono b(Frames(len));
  // One trip round the delay line is one cycle of the tone, rounded to a whole number of samples.
  // The minimum of 2 keeps line[at] and line[next] distinct.
  const size_t period = std::max<size_t>(2, static_cast<size_t>(static_cast<float>(kMusicRate) / f + 0.5f));
  Mono line(period);
  float lp = 0;
  for (float& s : line) {
    // Smooths the noise that fills the line, which makes the pluck softer than raw noise would.
    lp += 0.5f * (rng.Next() - lp);
    s = lp;
  }
  size_t at = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const size_t next = (at + 1) % period;
    const float out = line[at];
    // Averaging two neighbours wears the high harmonics down faster than the low ones, as on a
    // real string. damping takes a little more on each trip: 0.996 leaves about 67% after 100
    // cycles, so it must stay below 1 for the string to die away.
    line[at] = damping * 0.5f * (line[at] + line[next]);
    at = next;
    b[i] = out * Envelope(static_cast<float>(i) / kMusicRate, len, 0.002f, 0.25f);
  }
  return b;
}

// dur is the written length in seconds. The buffer that comes back is usually longer, because it
// includes the ring or release, and the caller mixes it over the following notes.
Mono Note(Inst inst, float midi, float dur, Rng& rng) {
  const float f = Hz(midi);
  switch (inst) {
    case Inst::MusicBox:
      // The struck instruments ring on past the written length up to a cap: here any note of a
      // second or more gets the full 2.2 s.
      return Struck(f, std::min(dur + 1.2f, 2.2f), {{1, 1, 0.9f}, {2, 0.3f, 0.4f}, {3, 0.1f, 0.2f}, {4.2f, 0.05f, 0.08f}},
                    0.003f);
    case Inst::Glock:
      return Struck(f, std::min(dur + 1.4f, 2.4f), {{1, 1, 1.1f}, {2.76f, 0.35f, 0.35f}, {5.4f, 0.12f, 0.15f}}, 0.002f);
    case Inst::Marimba:
      return Struck(f, std::min(dur + 0.5f, 1.2f), {{1, 1, 0.32f}, {4, 0.22f, 0.07f}, {9.9f, 0.04f, 0.02f}}, 0.002f);
    case Inst::Kalimba:
      return Struck(f, std::min(dur + 0.8f, 1.6f), {{1, 1, 0.55f}, {2, 0.08f, 0.2f}, {5.9f, 0.18f, 0.04f}}, 0.002f);
    case Inst::Flute:
      // The winds and the horn hold a little less than the written length, which separates one
      // note from the next even though the release runs on.
      return Sustained(f, dur * 0.95f, 0.05f, 0.12f, 2.2f, 4, 0.006f, 0.012f, rng);
    case Inst::Whistle:
      return Sustained(f, dur * 0.92f, 0.03f, 0.08f, 4.0f, 2, 0.008f, 0.004f, rng);
    case Inst::Pluck:
      return Plucked(f, dur, rng, 0.996f);
    case Inst::Horn:
      return Sustained(f, dur * 0.9f, 0.035f, 0.1f, 1.3f, 10, 0.003f, 0.002f, rng, 0.12f);
    case Inst::Strings:
      return Sustained(f, dur, 0.25f, 0.4f, 1.6f, 8, 0.004f, 0.0f, rng);
    case Inst::Pad: {
      // Three slightly detuned voices, slow to swell: a soft choir of air.
      Mono b = Sustained(f, dur, 0.5f, 0.9f, 1.8f, 6, 0.0f, 0.0f, rng);
      // The outer voices lie about 7 cents above and below the middle one, so the three drift in
      // and out of phase and the sound moves slowly. Their attacks differ, but dur and release do
      // not, so the three buffers have the same size and can be added index by index.
      const Mono up = Sustained(f * 1.004f, dur, 0.6f, 0.9f, 1.8f, 6, 0.0f, 0.0f, rng);
      const Mono down = Sustained(f * 0.996f, dur, 0.55f, 0.9f, 1.8f, 6, 0.0f, 0.0f, rng);
      for (size_t i = 0; i < b.size(); ++i) b[i] = (b[i] + up[i] + down[i]) / 3;
      return b;
    }
    case Inst::Bass: {
      Mono b = Struck(f, dur + 0.08f, {{1, 0.7f, 0.9f}, {2, 0.45f, 0.3f}, {3, 0.15f, 0.15f}}, 0.008f);
      // The partials would ring on well past dur, so the bass is ramped down over the 80 ms after
      // it; overlapping low notes would blur the line.
      const size_t end = Frames(dur);
      for (size_t i = 0; i < b.size(); ++i)
        if (i > end) b[i] *= std::max(0.0f, 1 - static_cast<float>(i - end) / static_cast<float>(Frames(0.08f)));
      return b;
    }
  }
  return {};
}

// ---------------- percussion ----------------

Mono Drum(char kind, Rng& rng) {
  // A falling tone for drum skins: the pitch drops from f0 to f1 with a time constant of 40 ms.
  // The kick starts at 120 Hz and is near 77 Hz after 40 ms on its way to 52. gain and tau shape
  // its level apart from the pitch.
  auto sweep = [](float len, float f0, float f1, float tau, float gain) {
    Mono b(Frames(len));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = static_cast<float>(i) / kMusicRate;
      const float f = f1 + (f0 - f1) * std::exp(-t / 0.04f);
      // The phase is added up because the pitch moves all the time, as in Sustained.
      phase += kTwoPi * f / kMusicRate;
      b[i] = gain * std::sin(static_cast<float>(phase)) * std::exp(-t / tau) * Envelope(t, len, 0.003f, 0.02f);
    }
    return b;
  };
  // Noise limited to a band between lowCut and highCut, decaying with tau. It draws one random
  // number per sample, so the length of a hit moves the random sequence on.
  auto noise = [&rng](float len, float lowCut, float highCut, float tau, float gain, float attack) {
    Mono b(Frames(len));
    // Turns a cutoff in Hz into the step of a one-pole low-pass; a higher cutoff gives a step
    // nearer to 1, which follows the input more closely.
    const float a1 = 1 - std::exp(-kTwoPi * highCut / kMusicRate);
    const float a2 = 1 - std::exp(-kTwoPi * lowCut / kMusicRate);
    float lo = 0, lo2 = 0, hp = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = static_cast<float>(i) / kMusicRate;
      lo += a1 * (rng.Next() - lo);
      lo2 += a1 * (lo - lo2);
      hp += a2 * (lo2 - hp);
      // lo2 has lost what lies above highCut, and hp is the slow part of lo2 below lowCut. Their
      // difference is the band in between.
      b[i] = gain * (lo2 - hp) * std::exp(-t / tau) * Envelope(t, len, attack, 0.01f);
    }
    return b;
  };
  // Takes a by value and grows it to the longer of the two, so neither sound is cut short by the
  // other.
  auto add = [](Mono a, const Mono& b) {
    if (a.size() < b.size()) a.resize(b.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i) a[i] += b[i];
    return a;
  };
  // A new letter needs a case here and one in DrumMix: without the second it gets a gain of 0 and
  // is silent. An unknown letter gives an empty buffer, which mixes as nothing.
  switch (kind) {
    case 'k':  // a soft round kick
      return sweep(0.35f, 120, 52, 0.12f, 1.0f);
    case 'K':  // a big skin drum, far and deep
      return add(sweep(0.8f, 90, 42, 0.3f, 1.0f), noise(0.3f, 40, 300, 0.08f, 0.6f, 0.004f));
    case 't':  // a low hand drum
      return add(sweep(0.4f, 220, 140, 0.12f, 0.7f), noise(0.15f, 200, 1200, 0.03f, 0.3f, 0.002f));
    case 'h':  // a high hand drum
      return add(sweep(0.3f, 330, 240, 0.08f, 0.55f), noise(0.1f, 400, 2500, 0.02f, 0.3f, 0.002f));
    case 's':  // a shaker
      return noise(0.09f, 3000, 9000, 0.03f, 0.5f, 0.012f);
    case 'c':  // clapsticks: two hard woods
      return Struck(1.0f, 0.12f, {{1750, 1, 0.018f}, {2630, 0.6f, 0.012f}, {4100, 0.2f, 0.006f}}, 0.0008f);
    case 'x': {  // a hand clap: three quick slaps of noise
      Mono b;
      // The slaps start 0, 9 and 18 ms in. The first two die out in about 8 ms and the last has
      // the longer tail, so they blend into one clap. The buffer grows to fit the latest slap.
      for (int k = 0; k < 3; ++k) {
        Mono s = noise(0.2f, 700, 2600, k == 2 ? 0.06f : 0.008f, 0.8f, 0.001f);
        const size_t at = Frames(0.009f * static_cast<float>(k));
        if (b.size() < at + s.size()) b.resize(at + s.size(), 0.0f);
        for (size_t i = 0; i < s.size(); ++i) b[at + i] += s[i];
      }
      return b;
    }
    case 'n':  // a soft snare
      return add(noise(0.25f, 1200, 6000, 0.06f, 0.6f, 0.001f), sweep(0.12f, 240, 190, 0.04f, 0.4f));
    case 'j': {  // sleigh bells: a shimmer of little jingles
      Mono b(Frames(0.3f), 0.0f);
      for (int k = 0; k < 5; ++k) {
        Mono s = Struck(1.0f, 0.2f, {{5200.0f + 400.0f * static_cast<float>(k), 0.6f, 0.05f}, {7300, 0.3f, 0.03f}}, 0.001f);
        // Jingles start 12 ms apart with a random delay of 0 to 8 ms. The last begins at 56 ms at
        // the latest and lasts 0.2 s, so it still fits in the 0.3 s buffer.
        const size_t at = Frames(0.012f * static_cast<float>(k) + 0.004f * (rng.Next() + 1));
        // Later jingles are higher and quieter: the fifth has 40% of the first one's level.
        for (size_t i = 0; i < s.size() && at + i < b.size(); ++i) b[at + i] += s[i] * (1 - 0.15f * static_cast<float>(k));
      }
      return add(b, noise(0.15f, 5000, 11000, 0.04f, 0.3f, 0.004f));
    }
    case 'g':  // a triangle
      return Struck(1.0f, 1.2f, {{3150, 1, 0.5f}, {4420, 0.5f, 0.4f}, {6030, 0.25f, 0.3f}}, 0.001f);
    default:
      return {};
  }
}

struct DrumVoice {
  float gain, pan;
};
// The loudness and place of each drum in the mix; pan runs from -1 (left) to 1 (right). Render
// multiplies the gain by the section's drumGain and the accent.
DrumVoice DrumMix(char kind) {
  switch (kind) {
    case 'k': return {0.4f, 0.0f};
    case 'K': return {0.5f, 0.0f};
    case 't': return {0.45f, -0.35f};
    case 'h': return {0.4f, 0.35f};
    case 's': return {0.12f, 0.45f};
    case 'c': return {0.14f, -0.25f};
    case 'x': return {0.22f, 0.15f};
    case 'n': return {0.25f, -0.1f};
    case 'j': return {0.08f, 0.5f};
    case 'g': return {0.05f, -0.5f};
    default: return {0, 0};
  }
}

// ---------------- notation ----------------

// "C5", "F#4", "Bb3" to a MIDI number; -1 for a rest ("r").
int ParsePitch(const std::string& s) {
  // The -1 for a rest is what Render tests for before it makes a sound; the rest's length still
  // counts.
  if (s.empty() || s[0] == 'r') return -1;
  static const int kPc[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Letters must be capitals from A to G. The table starts at A, while the semitones count from C.
  int pc = kPc[(s[0] - 'A') % 7];
  size_t i = 1;
  // pc may become -1 or 12 here; that is fine, since it is only added to the octave below and
  // carries into the next one.
  if (i < s.size() && s[i] == '#') pc++, i++;
  else if (i < s.size() && s[i] == 'b') pc--, i++;
  // Octaves change at C, with C4 = 60. "Bb3" has pc 11 - 1 = 10, so it gives 12 * 4 + 10 = 58.
  return 12 * (std::atoi(s.c_str() + i) + 1) + pc;
}

struct NoteEvent {
  int midi;  // -1: rest
  float beats;
};
// "E5:1 G5:.5 r:1": pitch and length in beats.
std::vector<NoteEvent> ParseLine(const std::string& line) {
  std::vector<NoteEvent> out;
  std::istringstream in(line);
  std::string tok;
  while (in >> tok) {
    const size_t colon = tok.find(':');
    // A token without a colon lasts one beat. In that case substr below takes the whole token, as
    // colon is npos.
    const float beats = colon == std::string::npos ? 1.0f : std::strtof(tok.c_str() + colon + 1, nullptr);
    out.push_back({ParsePitch(tok.substr(0, colon)), beats});
  }
  return out;
}

// intervals are semitones above the root. The octave is left open until Voicing picks one for the
// part that needs it.
struct Chord {
  int root;  // pitch class
  std::vector<int> intervals;
  float beats;
};
// "C Am F:2 G7:2": one bar each unless a length in beats follows.
std::vector<Chord> ParseChords(const std::string& line, float beatsPerBar) {
  std::vector<Chord> out;
  std::istringstream in(line);
  std::string tok;
  while (in >> tok) {
    const size_t colon = tok.find(':');
    const float beats = colon == std::string::npos ? beatsPerBar : std::strtof(tok.c_str() + colon + 1, nullptr);
    std::string name = tok.substr(0, colon);
    size_t i = 1;
    // An accidental belongs to the root, so "Bb" is a B flat major chord and "Bm" is B minor.
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) i = 2;
    // ParsePitch wants an octave, so a "4" is added and the remainder by 12 takes it away again:
    // "Bb4" is 70, which leaves 10.
    const int root = (ParsePitch(name.substr(0, i) + "4") % 12 + 12) % 12;
    const std::string q = name.substr(i);
    // The major triad is also the fallback: a quality that is not listed below is played as major,
    // with no message.
    std::vector<int> iv = {0, 4, 7};
    if (q == "m") iv = {0, 3, 7};
    else if (q == "7") iv = {0, 4, 7, 10};
    else if (q == "m7") iv = {0, 3, 7, 10};
    else if (q == "maj7") iv = {0, 4, 7, 11};
    else if (q == "sus") iv = {0, 5, 7};
    else if (q == "add9") iv = {0, 4, 7, 14};
    // The length is kept in beats; Render turns it into seconds with the piece's tempo.
    out.push_back({root, iv, beats});
  }
  return out;
}

// ---------------- arrangement ----------------

enum class Comp { None, Arp, Offbeat, Block, Pad, Waltz, Strum };
enum class BassLine { None, Roots, Walk, Held, Waltz, Pulse };

// A melody line. transpose is in semitones and applies to this part alone. The notes should last
// as long as the section's chords; Render prints a message if they don't, but goes on.
struct Part {
  Inst inst;
  std::string notes;
  float gain;
  float pan;
  int transpose = 0;
};

// The chords fix how long a section lasts; parts and drums are laid over that length. The pieces
// below fill these fields by position, so a new field belongs at the end, or the values after it
// move into the wrong place.
struct Section {
  const char* name;
  std::string chords;
  std::vector<Part> parts;                 // melodies and counter-melodies
  Comp comp = Comp::None;
  Inst compInst = Inst::Pluck;
  float compGain = 0.2f;
  BassLine bass = BassLine::None;
  float bassGain = 0.35f;
  std::vector<std::string> drums;          // one or more bars of 16ths; repeated
  float drumGain = 1.0f;
  bool pad = false;                        // a soft pad under everything
  float padGain = 0.1f;
  int transpose = 0;                       // of the chords (parts have their own)
};

// Filled by position like Section. The loop's length is not stored: Render gets it from the chords
// and bpm. seed fixes the piece's random sequence.
struct Piece {
  const char* path;
  float bpm;
  int beatsPerBar;
  std::vector<Section> sections;
  float reverb;        // wet level
  uint32_t seed;
  float drone = 0;     // a didgeridoo drone under everything, this loud
  float droneMidi = 38;
};

struct Stereo {
  Mono l, r;
  explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  // Mixes m in at a time in seconds. Samples past the end of the buffer are dropped, so the buffer
  // must already have room for the ring of the last notes.
  void Add(const Mono& m, float at, float gain, float pan) {
    const size_t start = Frames(at);
    // An equal-power pan: at 0 both sides get about 0.71 of the gain, at -1 or 1 one side gets it
    // all, and the total power stays the same in between. pan must stay within -1..1.
    const float gl = gain * std::cos((pan + 1) * 0.25f * 3.14159265f);
    const float gr = gain * std::sin((pan + 1) * 0.25f * 3.14159265f);
    for (size_t i = 0; i < m.size() && start + i < l.size(); ++i) {
      l[start + i] += gl * m[i];
      r[start + i] += gr * m[i];
    }
  }
};

// A chord's notes around middle C, root first.
std::vector<int> Voicing(const Chord& c, int transpose, int low) {
  // Puts the root in the octave from low to low + 11, whatever the transposition. With low = 55, C
  // becomes 60 and G becomes 55. The added 12 keeps the remainder from going negative.
  int root = low + ((c.root + transpose - low) % 12 + 12) % 12;
  std::vector<int> v;
  for (int i : c.intervals) v.push_back(root + i);
  return v;
}

// A small room: four damped combs and two all-passes a side (a reverberator after Schroeder).
void Reverb(Stereo& s, float wet) {
  // Returns the dry input plus the wet echoes for one side. spread lengthens the delays by a few
  // samples, so two sides fed with the same sound get different echoes.
  auto side = [wet](const Mono& in, float spread) {
    const float combMs[] = {29.7f, 37.1f, 41.1f, 43.7f};
    Mono out(in.size(), 0.0f);
    for (float ms : combMs) {
      const size_t d = Frames((ms + spread) / 1000);
      Mono line(d, 0.0f);
      float damp = 0;
      size_t at = 0;
      for (size_t i = 0; i < in.size(); ++i) {
        const float y = line[at];
        // The low-pass inside the feedback loop makes high tones die sooner than low ones, as in a
        // furnished room.
        damp += 0.45f * (y - damp);
        // The feedback must stay below 1 or the comb would grow without end. At 0.82, low tones in
        // the longest comb need about 35 trips of 43.7 ms, roughly 1.5 s, to fall by 60 dB; this
        // fits in kTail.
        line[at] = in[i] + 0.82f * damp;
        at = (at + 1) % d;
        out[i] += y * 0.25f;
      }
    }
    // The all-passes multiply the echoes of the combs into a denser wash without favouring any
    // frequency. They work in place, one after the other.
    for (float ms : {5.0f, 1.7f}) {
      const size_t d = Frames((ms + spread * 0.1f) / 1000);
      Mono line(d, 0.0f);
      size_t at = 0;
      for (float& x : out) {
        const float buf = line[at];
        const float y = -0.6f * x + buf;
        line[at] = x + 0.6f * y;
        at = (at + 1) % d;
        x = y;
      }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] = in[i] + wet * out[i];
    return out;
  };
  // The room is fed with the middle of the mix, so its echoes come from both sides wherever a note
  // is panned.
  Mono mid(s.l.size());
  for (size_t i = 0; i < mid.size(); ++i) mid[i] = 0.5f * (s.l[i] + s.r[i]);
  Mono wl = side(mid, 0.0f), wr = side(mid, 1.3f);
  for (size_t i = 0; i < mid.size(); ++i) {
    // side has already added the dry middle signal. Subtracting it leaves just the echoes, so the
    // panning of the dry sound is untouched.
    s.l[i] += wl[i] - mid[i];
    s.r[i] += wr[i] - mid[i];
  }
}

// It must cover the longest release plus the reverb, and be shorter than the loop, or part of the
// tail would not land inside it.
constexpr float kTail = 4.0f;  // what rings on past the last bar; it comes back in at the start

// The didgeridoo: a buzzing low drone whose mouth shape moves in a breathing rhythm. Every pitch and
// rhythm in it repeats a whole number of times per loop, so it is the same at the end as at the start.
void AddDrone(Stereo& s, float loop, float midi, float gain, float bar) {
  const size_t n = Frames(loop);
  // Rounds to whole cycles per loop, which moves the pitch very slightly. In the Australian piece,
  // 112 beats at 104 bpm last 64.6 s, D2 makes 4743.8 cycles in that time, and 4744 gives 73.419
  // instead of 73.416 Hz.
  const float cycles = std::round(Hz(midi) * loop);
  const float f = cycles / loop;
  // With 28 bars in the loop this comes to 56 wobbles, and the breath below to 14.
  const float wobble = std::round(loop / (bar / 2)) / loop;  // twice a bar
  const float breath = std::round(loop / (bar * 2)) / loop;  // once every two bars
  const size_t warm = Frames(2.0f);
  float low = 0, band = 0;
  Mono d(n, 0.0f);
  for (size_t j = 0; j < n + warm; ++j) {
    // j = 0 maps to n - warm and j = warm to 0, so the kept samples start with the filter in the
    // state it has at the loop's end. The loop must be at least two seconds long, or the unsigned
    // difference would wrap.
    const size_t i = (j + n - warm) % n;  // starts two seconds before the loop's end to settle the filter
    const double t = static_cast<double>(i) / kMusicRate;
    // Sums 24 harmonics at strength 1/k, a buzzing near-sawtooth. The phase is reduced in double
    // before it becomes a float, since late in the loop a float would be too coarse for it.
    float v = 0;
    for (int k = 1; k <= 24; ++k)
      v += std::sin(static_cast<float>(std::fmod(kTwoPi * f * static_cast<double>(k) * t, kTwoPi))) / static_cast<float>(k);
    const float center = 520 + 300 * std::sin(static_cast<float>(kTwoPi * wobble * t)) +
                         120 * std::sin(static_cast<float>(kTwoPi * wobble * 3 * t));
    // A resonant state-variable filter whose centre follows the mouth shape, so its step is worked
    // out anew for each sample. The 0.35 below is the damping: less of it makes a sharper vowel.
    const float g = 2 * std::sin(3.14159265f * center / kMusicRate);
    const float high = v - low - 0.35f * band;
    band += g * high;
    low += g * band;
    const float level = 0.8f + 0.2f * std::sin(static_cast<float>(kTwoPi * breath * t));
    // The warm-up passes change the filter's state and are not stored.
    if (j >= warm) d[i] = (0.35f * v * 0.25f + band * 0.5f) * level;
  }
  const float p = *std::max_element(d.begin(), d.end());
  // Scales by the highest sample, so gain sets the level however strongly the filter rang. The
  // lower limit avoids a division by zero.
  for (float& x : d) x *= gain / std::max(p, 1e-6f);
  for (size_t i = 0; i < n; ++i) {
    s.l[i] += d[i] * 0.8f;
    s.r[i] += d[i] * 0.7f;
  }
}

// Works in two passes: the first adds up the chords to size the buffer, the second places the
// sounds section by section. at is the start of the current section in seconds, and ct the beats
// gone by within it.
Stereo Render(const Piece& piece) {
  const float beat = 60.0f / piece.bpm;
  const float bar = beat * static_cast<float>(piece.beatsPerBar);
  float totalBeats = 0;
  for (const Section& sec : piece.sections) {
    float b = 0;
    for (const Chord& c : ParseChords(sec.chords, static_cast<float>(piece.beatsPerBar))) b += c.beats;
    totalBeats += b;
  }
  const float loop = totalBeats * beat;
  Stereo s(Frames(loop + kTail));
  Rng rng(piece.seed);
  // Moves a start by up to 4 ms either way so the playing sounds less mechanical. A note at the
  // very start can't move before 0.
  auto humanise = [&rng](float at) { return std::max(0.0f, at + 0.004f * rng.Next()); };
  // Varies a note's loudness by up to 8% up or down.
  auto vel = [&rng] { return 1 + 0.08f * rng.Next(); };

  float at = 0;
  for (const Section& sec : piece.sections) {
    const std::vector<Chord> chords = ParseChords(sec.chords, static_cast<float>(piece.beatsPerBar));
    float secBeats = 0;
    for (const Chord& c : chords) secBeats += c.beats;
    // Melodies.
    for (const Part& p : sec.parts) {
      float t = 0;
      for (const NoteEvent& e : ParseLine(p.notes)) {
        if (e.midi >= 0)
          s.Add(Note(p.inst, static_cast<float>(e.midi + p.transpose), e.beats * beat, rng), humanise(at + t * beat),
                p.gain * vel(), p.pan);
        t += e.beats;
      }
      // The next section starts where the chords end, so a part that is too short leaves silence
      // and one that is too long runs into the next section. The margin allows for rounding in
      // sums of fractional beats.
      if (std::fabs(t - secBeats) > 1e-3f)
        std::fprintf(stderr, "%s, %s: a part lasts %.2f beats, the chords %.2f\n", piece.path, sec.name,
                     static_cast<double>(t), static_cast<double>(secBeats));
    }
    // Chords, bass and pad.
    float ct = 0;
    for (const Chord& c : chords) {
      const float start = at + ct * beat;
      const std::vector<int> v = Voicing(c, sec.transpose, 55);
      // The bass sits between 82 and 156 Hz, where a tablet's small speakers still carry it.
      const int bassNote = Voicing(c, sec.transpose, 40)[0];
      // The patterns below count in whole beats, while ct moves on by the exact length, so a
      // fractional chord does not shift the ones after it.
      const int beats = static_cast<int>(c.beats + 0.5f);
      switch (sec.comp) {
        case Comp::Arp: {
          // Eighth notes up and down the chord, starting from the root at each chord change. Index
          // 3 stands for the root an octave up, even where the chord has a seventh: C in a
          // four-beat bar plays 60 64 67 72 67 64 60 64.
          const int order[] = {0, 1, 2, 3, 2, 1};
          for (int k = 0; k < beats * 2; ++k) {
            const int idx = order[k % 6];
            const int note = idx < static_cast<int>(v.size()) && idx < 3 ? v[static_cast<size_t>(idx)] : v[0] + 12;
            s.Add(Note(sec.compInst, static_cast<float>(note), beat * 0.5f, rng), humanise(start + static_cast<float>(k) * beat * 0.5f),
                  sec.compGain * vel() * (k % 2 ? 0.8f : 1.0f), k % 2 ? 0.35f : -0.2f);
          }
          break;
        }
        // Short chords halfway between the beats. The root goes up an octave, which keeps it away
        // from the bass: C becomes 72, 64 and 67.
        case Comp::Offbeat:
          for (int k = 0; k < beats; ++k)
            for (size_t j = 0; j < v.size(); ++j)
              s.Add(Note(sec.compInst, static_cast<float>(v[j] + (j == 0 ? 12 : 0)), beat * 0.4f, rng),
                    humanise(start + (static_cast<float>(k) + 0.5f) * beat), sec.compGain * 0.6f * vel(), 0.3f);
          break;
        // A chord on every second beat, held for 1.8 beats, with its notes spread from left to
        // right.
        case Comp::Block:
          for (int k = 0; k < beats; k += 2)
            for (size_t j = 0; j < v.size(); ++j)
              s.Add(Note(sec.compInst, static_cast<float>(v[j]), beat * 1.8f, rng), humanise(start + static_cast<float>(k) * beat),
                    sec.compGain * 0.55f * vel(), -0.3f + 0.2f * static_cast<float>(j));
          break;
        case Comp::Strum:
          for (int k = 0; k < beats; ++k)
            for (size_t j = 0; j < v.size(); ++j)
              s.Add(Note(sec.compInst, static_cast<float>(v[j]), beat * 0.9f, rng),
                    humanise(start + static_cast<float>(k) * beat + 0.012f * static_cast<float>(j)),
                    sec.compGain * 0.5f * vel() * (k % 2 ? 0.75f : 1.0f), -0.25f);
          break;
        case Comp::Waltz:
          // Starts at the second beat; the first is left to the bass, as in BassLine::Waltz.
          for (int k = 1; k < beats; ++k)
            for (size_t j = 0; j < v.size(); ++j)
              s.Add(Note(sec.compInst, static_cast<float>(v[j] + 12), beat * 0.6f, rng), humanise(start + static_cast<float>(k) * beat),
                    sec.compGain * 0.5f * vel(), 0.3f);
          break;
        case Comp::Pad:
          // Uses the Pad instrument whatever compInst says. The chord sounds once for its whole
          // length and isn't humanised, as its slow swell hides the exact start.
          for (size_t j = 0; j < v.size(); ++j)
            s.Add(Note(Inst::Pad, static_cast<float>(v[j]), c.beats * beat, rng), start, sec.compGain * 0.5f, -0.4f + 0.25f * static_cast<float>(j));
          break;
        case Comp::None:
          break;
      }
      // An extra pad that can run under any comp. It plays three notes at most, with the root an
      // octave lower in the middle and the other two wide on either side.
      if (sec.pad)
        for (size_t j = 0; j < v.size() && j < 3; ++j)
          s.Add(Note(Inst::Pad, static_cast<float>(v[j] - 12 * (j == 0)), c.beats * beat, rng), start,
                sec.padGain, j == 0 ? 0.0f : (j == 1 ? -0.5f : 0.5f));
      const int fifth = bassNote + 7;
      switch (sec.bass) {
        case BassLine::Roots:
          // The root and the fifth below it take turns every two beats: for C, 48 on the first
          // beat and 43 on the third. A two-beat chord gets the root alone.
          for (int k = 0; k < beats; k += 2)
            s.Add(Note(Inst::Bass, static_cast<float>(k % 4 ? fifth - 12 : bassNote), beat * 1.7f, rng),
                  humanise(start + static_cast<float>(k) * beat), sec.bassGain * vel(), 0.0f);
          break;
        case BassLine::Walk: {
          // One note per beat up to the octave and back: for C, 48 55 60 55, starting again at
          // each chord.
          const int walk[] = {bassNote, fifth, bassNote + 12, fifth};
          for (int k = 0; k < beats; ++k)
            s.Add(Note(Inst::Bass, static_cast<float>(walk[k % 4]), beat * 0.85f, rng), humanise(start + static_cast<float>(k) * beat),
                  sec.bassGain * vel() * (k % 2 ? 0.8f : 1.0f), 0.0f);
          break;
        }
        case BassLine::Held:
          s.Add(Note(Inst::Bass, static_cast<float>(bassNote), c.beats * beat * 0.95f, rng), start, sec.bassGain, 0.0f);
          break;
        case BassLine::Waltz:
          s.Add(Note(Inst::Bass, static_cast<float>(bassNote), beat * 0.9f, rng), humanise(start), sec.bassGain * vel(), 0.0f);
          break;
        case BassLine::Pulse:
          // Eighth notes on the root; the fourth of each group goes up to the fifth, and every
          // second one is softer.
          for (int k = 0; k < beats * 2; ++k)
            s.Add(Note(Inst::Bass, static_cast<float>(bassNote + (k % 4 == 3 ? 7 : 0)), beat * 0.4f, rng),
                  humanise(start + static_cast<float>(k) * beat * 0.5f), sec.bassGain * vel() * (k % 2 ? 0.7f : 1.0f), 0.0f);
          break;
        case BassLine::None:
          break;
      }
      ct += c.beats;
    }
    // Drums: every pattern is a bar of sixteenths, played over and over through the section.
    const int steps = piece.beatsPerBar * 4;
    // The patterns of a section are layers that sound together, and each repeats at its own
    // length, so one longer than a bar comes round less often. A pattern must not be empty,
    // because k % len would divide by zero.
    for (const std::string& pattern : sec.drums) {
      const int len = static_cast<int>(pattern.size());
      const int total = static_cast<int>(secBeats * 4 + 0.5f);
      for (int k = 0; k < total; ++k) {
        const char kind = pattern[static_cast<size_t>(k % len)];
        if (kind == '.' || kind == ' ') continue;
        const DrumVoice dv = DrumMix(kind);
        // Accents follow the bar and not the pattern: the first sixteenth of a bar gets 1.1, the
        // other beats 1 and what lies between them 0.8. In 3/4 a bar has 12 steps.
        const float accent = (k % steps) == 0 ? 1.1f : ((k % 4) == 0 ? 1.0f : 0.8f);
        s.Add(Drum(kind, rng), humanise(at + static_cast<float>(k) * beat * 0.25f), dv.gain * sec.drumGain * accent * vel(), dv.pan);
      }
    }
    at += secBeats * beat;
  }
  // Added before the reverb so that the drone sounds in the same room as the instruments.
  if (piece.drone > 0) AddDrone(s, loop, piece.droneMidi, piece.drone, bar);
  // The reverb must run before the fold: its echoes from the last bar then reach the tail and come
  // back in at the start, as they would if the loop had been playing before.
  Reverb(s, piece.reverb);
  // What rang on past the end comes back in under the start.
  const size_t n = Frames(loop);
  for (size_t i = n; i < s.l.size(); ++i) {
    s.l[i - n] += s.l[i];
    s.r[i - n] += s.r[i];
  }
  s.l.resize(n);
  s.r.resize(n);
  return s;
}

// ---------------- the pieces ----------------

// The main menu: a music box over a harp, gentle and slow, in C.
Piece MenuPiece() {
  // This tune is written for the eight bars of aChords, 32 beats in all; changing the length of
  // one means changing the other.
  const std::string aMelody =
      "E5:1 G5:1 C6:1 G5:1  A5:1.5 G5:.5 E5:2  F5:1 A5:1 C6:1 A5:1  G5:3 r:1 "
      "E5:1 G5:1 C6:1 D6:1  E6:1.5 D6:.5 C6:1 A5:1  G5:1 F5:1 E5:1 D5:1  C5:3 r:1";
  const std::string aChords = "C Am F G C Am F:2 G:2 C";
  Section a{"A", aChords, {{Inst::MusicBox, aMelody, 0.42f, 0.1f}}, Comp::Arp, Inst::Pluck, 0.2f, BassLine::Roots, 0.3f,
            {"k.......k.......", "......s.......s."}, 0.7f, true, 0.05f};
  // The flute line is written an octave below where it sounds; the 12 lifts it above the marimba
  // and the bass.
  Section b{"B", "F G Em Am Dm G C G",
            {{Inst::Flute, "A4:2 C5:1 F5:1  D5:3 B4:1  G4:2 B4:1 E5:1  C5:3 r:1 "
                           "F5:1.5 E5:.5 D5:1 A4:1  B4:1 D5:1 G5:2  E5:1.5 D5:.5 C5:1 E5:1  D5:4",
              0.3f, -0.15f, 12}},
            Comp::Offbeat, Inst::Marimba, 0.28f, BassLine::Walk, 0.26f, {"k.......k.......", "..s...s...s...s."}, 0.7f,
            true, 0.06f};
  Section a2{"A with the kalimba", aChords,
             {{Inst::Kalimba,
               "E5:.5 F5:.5 G5:1 C6:1 G5:1  A5:1 C6:1 E5:2  F5:.5 G5:.5 A5:1 C6:1 A5:1  B5:1 A5:1 G5:2 "
               "E5:1 G5:1 C6:1 D6:1  E6:1 D6:1 C6:1 A5:1  G5:1 A5:1 B5:1 D6:1  C6:3 r:1",
               0.45f, 0.2f},
              {Inst::Flute, "E4:4 E4:4 F4:4 D4:4 G4:4 A4:4 A4:2 B4:2 G4:4", 0.14f, -0.35f, 12}},
             Comp::Block, Inst::Pluck, 0.22f, BassLine::Roots, 0.3f, {"k.......k.......", "..s...s...s...s."}, 0.7f,
             true, 0.05f};
  Section bridge{"bridge", "Am F Dm G",
                 {{Inst::MusicBox, "C6:2 B5:1 A5:1  A5:3 G5:1  F5:2 E5:1 D5:1  D5:2 B4:1 G4:1", 0.4f, 0.0f}},
                 Comp::Pad, Inst::Pad, 0.32f, BassLine::Held, 0.22f, {"......s.......s."}, 0.5f};
  // The four sections have 32, 32, 32 and 16 beats, so the loop lasts 112 * 60 / 92, about 73 s.
  return {"music/menu.ogg", 92, 4, {a, b, a2, bridge}, 0.22f, 0x4d454e55u};
}

// Savana: marimba, kalimba and hand drums, bright and bouncy, in G.
Piece SavanaPiece() {
  const std::string aChords = "G C G D G C D G";
  // Kick, hand drum and shaker as three layers, used by both A sections so that they share one
  // groove.
  const std::string drumsA[] = {"k.......k..k....", "h..h..h...h.h...", "s.s.s.s.s.s.s.s."};
  Section a{"A", aChords,
            {{Inst::Marimba, "D5:.5 G5:.5 B5:1 A5:.5 G5:.5 D5:1  E5:.5 G5:.5 C6:1 B5:.5 A5:.5 G5:1 "
                             "B5:1 D6:1 B5:.5 A5:.5 G5:1  A5:1.5 F#5:.5 D5:2 "
                             "D5:.5 G5:.5 B5:1 A5:.5 G5:.5 D5:1  E5:.5 G5:.5 C6:1 E6:1 D6:1 "
                             "C6:.5 B5:.5 A5:1 F#5:1 A5:1  G5:3 r:1",
              0.5f, 0.1f}},
            Comp::Offbeat, Inst::Pluck, 0.3f, BassLine::Roots, 0.34f, {drumsA[0], drumsA[1], drumsA[2]}, 0.8f};
  Section b{"B", "Em C G D Em C Am D",
            {{Inst::Kalimba, "E5:.5 r:.5 E5:.5 G5:1 B5:1.5  C6:1 B5:.5 G5:1.5 E5:1  D5:.5 r:.5 D5:.5 G5:1 B5:1.5 "
                             "A5:2 F#5:2  E5:.5 r:.5 E5:.5 G5:1 B5:1.5  C6:1 D6:.5 E6:1.5 C6:1 "
                             "A5:1 C6:1 B5:1 A5:1  D6:2 C6:1 A5:1",
              0.55f, -0.1f}},
            Comp::Strum, Inst::Pluck, 0.24f, BassLine::Walk, 0.3f,
            {"k..k....k..k....", "....t.......t.t.", "s.ss.ss.s.ss.ss."}, 0.8f, true, 0.04f};
  // No comp here: the second marimba part plays broken chords in its place, so it has to follow
  // aChords note by note.
  Section a2{"A with the flute", aChords,
             {{Inst::Flute, "D5:1 G5:1 B5:1.5 A5:.5  G5:1 E5:1 C5:2  D5:.5 E5:.5 G5:1 B5:1 D6:1  C6:1 A5:1 F#5:2 "
                            "G5:.5 A5:.5 B5:1 D6:1 B5:1  C6:.5 B5:.5 A5:1 G5:1 E5:1  D5:1 F#5:1 A5:1 C6:1  B5:2 G5:2",
               0.3f, 0.15f},
              {Inst::Marimba, "B4:1 D5:1 G5:1 D5:1  C5:1 E5:1 G5:1 E5:1  B4:1 D5:1 G5:1 D5:1  A4:1 D5:1 F#5:1 D5:1 "
                              "B4:1 D5:1 G5:1 D5:1  C5:1 E5:1 G5:1 E5:1  A4:1 D5:1 F#5:1 A5:1  G5:1 D5:1 B4:1 r:1",
               0.26f, -0.3f}},
             Comp::None, Inst::Pluck, 0.0f, BassLine::Roots, 0.34f, {drumsA[0], drumsA[1], drumsA[2]}, 0.8f, true, 0.05f};
  Section bridge{"bridge", "C D Bm Em Am D C D",
                 {{Inst::Whistle, "E5:2 G5:2  F#5:2 A5:2  D6:3 B5:1  G5:4  A5:2 C6:1 B5:1  A5:2 F#5:2 "
                                  "G5:1 E5:1 C5:1 E5:1  F#5:2 A5:1 D5:1",
                   0.24f, 0.25f}},
                 Comp::Arp, Inst::Kalimba, 0.22f, BassLine::Held, 0.28f, {"t.....h.t...h...", "s...s...s...s..."}, 0.7f, true,
                 0.06f};
  return {"music/savana.ogg", 112, 4, {a, b, a2, bridge}, 0.18f, 0x53415641u};
}

// The finale: horns, bells and claps, a lift of a whole tone, then home again to C.
Piece FinalePiece() {
  // Shared by A and the section a tone higher, so it has to fit both sets of chords once those are
  // transposed.
  const std::string aMelody =
      "C5:.5 E5:.5 G5:1 G5:.5 A5:.5 G5:1  F5:.5 A5:.5 C6:1 A5:1 F5:1  G5:.5 B5:.5 D6:1 B5:.5 G5:.5 D5:1 "
      "E5:1 G5:1 C6:2  C6:.5 B5:.5 A5:.5 G5:.5 E5:1 G5:1  A5:.5 G5:.5 F5:.5 E5:.5 F5:1 A5:1 "
      "G5:1 B5:1 D6:1 F5:1  E5:2 C5:1 r:1";
  const std::vector<std::string> march = {"k...n...k.k.n...", "..x...x...x...x.", "s.s.s.s.s.s.s.s."};
  Section a{"A", "C F G C C F G:2 G7:2 C", {{Inst::Horn, aMelody, 0.3f, 0.05f}}, Comp::Strum, Inst::Pluck, 0.26f,
            BassLine::Walk, 0.34f, march, 0.85f, true, 0.04f};
  Section b{"B", "Am F C G Am F D G",
            {{Inst::Glock, "E6:.5 E6:.5 C6:.5 A5:.5 C6:1 E6:1  F6:.5 E6:.5 D6:.5 C6:.5 A5:2 "
                           "G5:.5 C6:.5 E6:.5 G6:.5 E6:1 C6:1  D6:1 B5:1 G5:2 "
                           "A5:.5 C6:.5 E6:.5 A6:.5 G6:1 E6:1  F6:1 D6:.5 C6:.5 A5:2 "
                           "F#6:1 E6:.5 D6:.5 A5:1 F#5:1  G5:1 A5:1 B5:1 D6:1",
              0.32f, -0.1f, -12},
             {Inst::Horn, "A4:4 A4:4 G4:4 G4:4 A4:4 A4:4 F#4:4 G4:4", 0.12f, 0.3f}},
            Comp::Offbeat, Inst::Marimba, 0.3f, BassLine::Roots, 0.34f,
            {"k.......k.......", "....x.......x...", "s.s.s.s.s.s.s.s.", "g..............................."}, 0.85f};
  // The tune goes up through the part's transpose of 2, but the chords and the horn line are
  // written out in the new key already. Setting the section's transpose as well would move the
  // chords twice.
  Section a2{"A a tone higher", "D G A D D G A:2 A7:2 D",
             {{Inst::Whistle, aMelody, 0.26f, 0.2f, 2},
              {Inst::Horn, "D4:4 D4:4 E4:4 F#4:4 D4:4 D4:4 E4:2 G4:2 F#4:4", 0.14f, -0.3f}},
             Comp::Strum, Inst::Pluck, 0.26f, BassLine::Walk, 0.34f, march, 0.9f, true, 0.05f};
  // Ends on G7, which leads back to the C chord at the start of the loop.
  Section bridge{"bridge", "Bm G A D Bm G F G7",
                 {{Inst::Glock, "F#5:1 B5:1 D6:1 B5:1  D6:1 B5:1 G5:2  E5:1 A5:1 C#6:1 A5:1  D6:2 A5:2 "
                                "B5:.5 C#6:.5 D6:1 F#6:1 D6:1  G6:1 D6:1 B5:2  A5:1 C6:1 F6:1 C6:1  B5:1 D6:1 F6:1 G6:1",
                   0.3f, 0.1f, -12},
                  {Inst::Horn, "F#4:2 D4:2 G4:2 B4:2 A4:2 E4:2 F#4:4 F#4:2 D4:2 G4:2 B4:2 A4:2 F4:2 G4:2 B4:2", 0.13f, -0.25f}},
                 Comp::Block, Inst::Marimba, 0.3f, BassLine::Walk, 0.34f,
                 {"k...k...k...k...", "....x.......x.xx", "s.s.s.s.s.s.s.s."}, 0.9f, true, 0.04f};
  return {"music/finale.ogg", 124, 4, {a, b, a2, bridge}, 0.16f, 0x46494e41u};
}

// Dinosaurs: big skin drums, wooden marimba and a low bone flute, in D dorian.
Piece DinosaursPiece() {
  const std::string aMelody =
      "D5:1 F5:1 G5:1 A5:1  G5:1.5 E5:.5 C5:2  D5:1 F5:1 A5:1 C6:1  G5:3 r:1 "
      "A5:1 C6:1 D6:1 C6:1  A5:1 G5:1 F5:2  E5:1 G5:1 E5:1 C5:1  D5:3 r:1";
  const std::string aChords = "Dm C Dm C Dm F C Dm";
  Section a{"A", aChords, {{Inst::Marimba, aMelody, 0.5f, 0.1f}}, Comp::Block, Inst::Pluck, 0.22f, BassLine::Roots, 0.36f,
            {"K.......K..K....", "....t.......t..t"}, 0.8f, true, 0.05f};
  Section b{"B", "F C G Dm F C Am Dm",
            {{Inst::Marimba, "F5:.5 F5:.5 A5:1 C6:.5 C6:.5 A5:1  G5:.5 G5:.5 E5:1 C5:2  D5:.5 D5:.5 G5:1 B5:.5 B5:.5 G5:1 "
                             "A5:2 F5:2  F5:.5 G5:.5 A5:1 C6:1 A5:1  G5:.5 A5:.5 G5:1 E5:1 C5:1  E5:1 A5:1 C6:1 E6:1  D6:4",
              0.5f, -0.1f}},
            Comp::Offbeat, Inst::Kalimba, 0.26f, BassLine::Walk, 0.32f,
            {"K...K...K...K...", "..t...t...t.t.t.", "s.s.s.s.s.s.s.s."}, 0.8f};
  // Four bars on one chord that leave room for the drums: the whistle sounds in bars 1 and 3 and
  // rests in the others. The third pattern is longer than a bar, so its big drum fill does not
  // come round in each one.
  Section drums{"drums", "Dm Dm Dm Dm", {{Inst::Whistle, "D5:4 r:4 A4:4 r:4", 0.18f, 0.3f, -12}}, Comp::None, Inst::Pluck, 0.0f,
                BassLine::Held, 0.3f, {"K..K..K.K.......", "....t..t..h.t.h.", "K...............K...K.K........."}, 0.9f,
                true, 0.07f};
  // The flute plays the marimba's tune an octave lower, while the marimba takes over the broken
  // chords in place of a comp.
  Section a2{"A with the bone flute", aChords,
             {{Inst::Flute, aMelody, 0.36f, 0.15f, -12},
              {Inst::Marimba, "A4:1 D5:1 A4:1 D5:1  G4:1 C5:1 G4:1 C5:1  A4:1 D5:1 A4:1 D5:1  G4:1 C5:1 E5:1 C5:1 "
                              "A4:1 D5:1 F5:1 D5:1  A4:1 C5:1 F5:1 C5:1  G4:1 C5:1 E5:1 G5:1  F5:1 D5:1 A4:1 r:1",
               0.24f, -0.3f}},
             Comp::None, Inst::Pluck, 0.0f, BassLine::Roots, 0.36f, {"K.......K..K....", "....t.......t..t", "..s...s...s...s."},
             0.8f, true, 0.05f};
  return {"music/dinosaurs.ogg", 96, 4, {a, b, drums, a2}, 0.24f, 0x44494e4fu};
}

// Australia: a didgeridoo drone on D under clapsticks, a plucked lead and a flute.
Piece AustraliaPiece() {
  const std::string aMelody =
      "F#5:.5 A5:.5 D6:1 A5:.5 F#5:.5 E5:1  D5:.5 G5:.5 B5:1 A5:1 G5:1  F#5:1 A5:1 B5:.5 A5:.5 F#5:1  E5:3 r:1 "
      "F#5:.5 A5:.5 D6:1 E6:1 D6:1  B5:1 G5:.5 B5:.5 D6:2  C#6:1 B5:1 A5:1 E5:1  D5:3 r:1";
  const std::string aChords = "D G D A D G A D";
  const std::vector<std::string> sticks = {"c...c...c...c.c.", "....h.......h..h"};
  // The pluck plays the tune twice, the second time an octave lower, quieter and on the other
  // side. The strings start from different noise, so the two do not sound like copies.
  Section a{"A", aChords, {{Inst::Pluck, aMelody, 1.3f, 0.15f}, {Inst::Pluck, aMelody, 0.5f, -0.4f, -12}}, Comp::None, Inst::Pluck,
            0.0f, BassLine::None, 0.0f, sticks, 0.9f, true, 0.06f};
  Section b{"B", "Bm G D A Bm G A A",
            {{Inst::Flute, "B4:2 D5:1 F#5:1  G5:3 F#5:1  F#5:2 E5:1 D5:1  E5:4  D5:1 F#5:1 B5:2  A5:1 G5:1 D5:2 "
                           "C#5:1 E5:1 A5:1 G5:1  F#5:2 E5:2",
              0.34f, -0.1f}},
            Comp::Arp, Inst::Kalimba, 0.2f, BassLine::None, 0.0f, {"c.c.c...c.c.c...", "t.......t..t...."}, 0.9f, true, 0.04f};
  Section drone{"drone", "D D D D", {{Inst::Kalimba, "r:4 A5:1 F#5:1 D5:2 r:4 A5:1 B5:1 A5:2", 0.3f, 0.3f}}, Comp::None,
                Inst::Pluck, 0.0f, BassLine::None, 0.0f, {"c...c...c...cc.c", "t..............."}, 0.8f};
  Section a2{"A with the kalimba", aChords,
             {{Inst::Kalimba,
               "F#5:1 A5:.5 D6:.5 A5:1 E5:1  D5:1 G5:.5 B5:.5 A5:1 G5:1  F#5:.5 A5:.5 B5:1 A5:1 F#5:1  E5:2 A4:2 "
               "F#5:1 A5:.5 D6:.5 E6:1 D6:1  B5:.5 G5:.5 B5:1 D6:2  C#6:.5 B5:.5 A5:1 E5:1 C#5:1  D5:3 r:1",
               0.5f, 0.2f},
              {Inst::Flute, "D5:4 D5:4 D5:4 C#5:4 D5:4 D5:4 E5:4 F#5:4", 0.14f, -0.3f, -12}},
             Comp::Offbeat, Inst::Pluck, 0.2f, BassLine::None, 0.0f, sticks, 0.9f};
  Piece p{"music/australia.ogg", 104, 4, {a, b, drone, a2}, 0.2f, 0x4155535au};
  // The drone takes the place of a bass: the sections of this piece have BassLine::None. It's set
  // by name here because the fields before it were filled by position.
  p.drone = 0.16f;
  p.droneMidi = 38;  // D2
  return p;
}

// The Pole: a slow waltz of bells, a music box and soft pads, with sleigh bells, in F.
Piece PolePiece() {
  const std::string aMelody =
      "A4:1 C5:1 F5:1  E5:2 C5:1  D5:1 F5:1 A5:1  G5:3  F5:1 A5:1 C6:1  C6:1.5 Bb5:.5 G5:1  F5:1 D5:1 G5:1  E5:3";
  const std::string aChords = "F C Dm Bb F C Bb C";
  // With three beats to a bar a chord without a length lasts three beats, and a one-bar pattern
  // has 12 steps: "j.......j..." rings on the first and third beats. The bass plays the first beat
  // and the music box the other two.
  Section a{"A", aChords, {{Inst::Glock, aMelody, 0.3f, 0.1f, 12}}, Comp::Waltz, Inst::MusicBox, 0.18f, BassLine::Waltz, 0.26f,
            {"j.......j..."}, 0.8f, true, 0.08f};
  Section b{"B", "Dm Bb F C Dm Bb C C",
            {{Inst::MusicBox, "F5:1.5 E5:.5 D5:1  D5:2 F5:1  C5:1 F5:1 A5:1  G5:3  A5:1.5 G5:.5 F5:1  Bb5:2 A5:1 "
                              "G5:1 E5:1 C5:1  G5:2 E5:1",
              0.42f, -0.1f}},
            Comp::Pad, Inst::Pad, 0.3f, BassLine::Waltz, 0.24f, {"j.....j.....", "g..........................................."},
            0.8f};
  Section a2{"A with the whistle", "F C Dm Bb F C Bb F",
             {{Inst::Whistle, aMelody, 0.24f, 0.15f},
              {Inst::Glock, "F5:3 E5:3 D5:3 D5:3 C5:3 C5:3 D5:3 C5:3", 0.14f, -0.35f, 12}},
             Comp::Waltz, Inst::MusicBox, 0.16f, BassLine::Waltz, 0.26f, {"j.......j..."}, 0.8f, true, 0.08f};
  Section bridge{"bridge", "Bb F Gm C Bb C",
                 {{Inst::Glock, "D6:3 C6:3 Bb5:3 G5:3 F5:1 G5:1 A5:1 Bb5:1 G5:1 E5:1", 0.26f, 0.2f}},
                 Comp::Pad, Inst::Pad, 0.34f, BassLine::Held, 0.2f, {"g.........................................................................."},
                 0.8f};
  // 24 + 24 + 24 + 18 beats at 80 bpm make a loop of 67.5 s.
  return {"music/pole.ogg", 80, 3, {a, b, a2, bridge}, 0.3f, 0x504f4c45u};
}

// The sea: waves that swell and break on both sides, rolling a little from left to right. Every
// swell repeats a whole number of times per loop; the last seconds cross-fade into the first.
StereoClip SeaAmbience(float loop) {
  const float fade = 3.0f;
  // Makes three seconds more than the loop needs; these are mixed into the start and then cut off.
  const size_t n = Frames(loop), total = Frames(loop + fade);
  Rng rng(0x53454121u);
  Mono l(total), r(total);
  float lc[2] = {0, 0}, rc[2] = {0, 0}, cc[2] = {0, 0}, rumble = 0, rumble2 = 0;
  // waves must be a whole number, so that a swell is at the same point at the loop's start and
  // end. offset shifts it by a fraction of a wave. The result runs from 0 to 1.
  auto swell = [loop](double t, float waves, float offset) {
    const float p = static_cast<float>(std::fmod(t * waves / loop + offset, 1.0));
    // A wave: rises slowly, breaks, and draws back.
    const float rise = p < 0.6f ? p / 0.6f : 1 - (p - 0.6f) / 0.4f;
    // Smooths the corners at the trough and the crest, where a plain ramp would make the sound
    // change abruptly.
    return rise * rise * (3 - 2 * rise);
  };
  for (size_t i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / kMusicRate;
    // Waves of 7.2 s and about 5.1 s in a 36 s loop overlap, so the surf does not sound regular.
    // The right side is 0.08 of a wave out of step with the left.
    const float wl = 0.55f * swell(t, 5, 0.0f) + 0.45f * swell(t, 7, 0.3f);
    const float wr = 0.55f * swell(t, 5, 0.08f) + 0.45f * swell(t, 7, 0.38f);
    const float common = rng.Next();
    // Part of the noise is shared between the sides, which ties them into one sea; the rest
    // differs and gives it width.
    const float nl = 0.6f * rng.Next() + 0.4f * common, nr = 0.6f * rng.Next() + 0.4f * common;
    // Two one-pole filters in a row. st carries their state from one sample to the next, so each
    // signal needs its own pair.
    auto lowpass = [](float* st, float in, float cutoff) {
      const float a = 1 - std::exp(-kTwoPi * cutoff / kMusicRate);
      st[0] += a * (in - st[0]);
      st[1] += a * (st[0] - st[1]);
      return st[1];
    };
    // A rising wave gets brighter as well as louder: the cutoff goes from 500 Hz in the trough to
    // 2300 Hz at the crest.
    const float hissL = lowpass(lc, nl, 500 + 1800 * wl);
    const float hissR = lowpass(rc, nr, 500 + 1800 * wr);
    const float body = lowpass(cc, common, 220);
    // A very slow filter, applied twice, leaves a deep rumble. It comes out faint, hence the
    // factor of 4 in the mix below.
    rumble += 0.004f * (rng.Next() - rumble);
    rumble2 += 0.004f * (rumble - rumble2);
    l[i] = hissL * (0.25f + 0.75f * wl) + 0.6f * body * (0.5f + 0.5f * wl) + 4 * rumble2;
    r[i] = hissR * (0.25f + 0.75f * wr) + 0.6f * body * (0.5f + 0.5f * wr) + 4 * rumble2;
  }
  // The noise after the loop's end is fresh noise, uncorrelated with the start: an equal-power
  // cross-fade keeps the level steady through the join.
  const size_t f = total - n;
  for (size_t i = 0; i < f; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(f);
    const float in = std::sin(kHalfPi * u), out = std::cos(kHalfPi * u);
    // At i = 0 this is just l[n], the sample that follows l[n - 1], so playback runs on across the
    // join. It also hides the first moments, in which the filters start from zero.
    l[i] = l[i] * in + l[n + i] * out;
    r[i] = r[i] * in + r[n + i] * out;
  }
  l.resize(n);
  r.resize(n);
  return {"music/ambience_sea.ogg", l, r};
}

// Every piece at the same loudness, well below the voices and effects: their peaks stay under
// kPeak and their loudness (RMS) near kRms.
constexpr float kPeak = 0.18f;
constexpr float kRms = 0.065f;

// Finds one gain for both channels, which keeps the stereo balance. The peak limit wins over the
// loudness: with rms 0.1 and peak 0.5, the target 0.065 asks for 0.65, but a cap of 0.18 allows
// only 0.36.
void Level(StereoClip& c, float peakCap, float rmsTarget) {
  float peak = 0;
  double sum = 0;
  for (size_t i = 0; i < c.left.size(); ++i) {
    peak = std::max({peak, std::fabs(c.left[i]), std::fabs(c.right[i])});
    sum += static_cast<double>(c.left[i]) * c.left[i] + static_cast<double>(c.right[i]) * c.right[i];
  }
  const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(2 * std::max<size_t>(1, c.left.size()))));
  // A silent clip keeps a gain of 1, and its peak of 0 can't reach the division below.
  float gain = rms > 0 ? rmsTarget / rms : 1;
  if (peak * gain > peakCap) gain = peakCap / peak;
  for (size_t i = 0; i < c.left.size(); ++i) {
    c.left[i] *= gain;
    c.right[i] *= gain;
  }
}

// The loop's file starts a little before the first bar, on a moment where the sound goes on evenly
// (no note starting there): the join of the end to the start then falls inside held sound, and the
// first play begins with a short lead-in to the first downbeat. The music itself is a circle and
// does not change.
void StartOnAnEvenMoment(StereoClip& c, float beat) {
  const size_t n = c.left.size(), w = Frames(0.03f);
  std::vector<double> sum[2];
  for (int ch = 0; ch < 2; ++ch) {
    const Mono& x = ch ? c.right : c.left;
    // Running sums of the squares over two copies of the loop. The energy of a window is then one
    // subtraction, and a window may cross the join without special handling.
    sum[ch].assign(2 * n + 1, 0.0);
    for (size_t i = 0; i < 2 * n; ++i) sum[ch][i + 1] = sum[ch][i] + static_cast<double>(x[i % n]) * x[i % n];
  }
  auto rms = [&](int ch, size_t from) { return std::sqrt((sum[ch][from + w] - sum[ch][from]) / static_cast<double>(w)); };
  // n means no rotation, and it stays that way if the loop below finds no candidate.
  size_t best = n;
  double bestRatio = 1e9;
  // Tries starts from 0.1 s up to 1.5 beats before the end, in steps of 2 ms. The first must lie
  // at least w from the end, so that the window after it stays inside the sums.
  for (size_t back = Frames(0.1f); back < Frames(beat * 1.5f); back += Frames(0.002f)) {
    const size_t p = n - back + n;  // the new start, in the doubled index
    double ratio = 1;
    for (int ch = 0; ch < 2; ++ch) {
      // Compares the 30 ms before the point with the 30 ms after it. The ratio is 1 when the level
      // holds steady and grows when a note starts or stops; the worse channel counts. The 1e-9
      // avoids a division by zero in silence.
      const double a = rms(ch, p - w), b = rms(ch, p);
      ratio = std::max(ratio, std::max(a, b) / std::max(std::min(a, b), 1e-9));
    }
    // On a tie the candidate nearest to the end is kept, which gives the shortest lead-in.
    if (ratio < bestRatio) bestRatio = ratio, best = n - back;
  }
  // Both channels must turn by the same amount, or they would slip against each other.
  std::rotate(c.left.begin(), c.left.begin() + static_cast<std::ptrdiff_t>(best), c.left.end());
  std::rotate(c.right.begin(), c.right.begin() + static_cast<std::ptrdiff_t>(best), c.right.end());
}

}  // namespace

std::vector<StereoClip> BuildMusic() {
  std::vector<StereoClip> out;
  for (const Piece& p : {MenuPiece(), SavanaPiece(), FinalePiece(), DinosaursPiece(), AustraliaPiece(), PolePiece()}) {
    Stereo s = Render(p);
    // Moves the buffers out of s, which isn't used again after this.
    StereoClip c{p.path, std::move(s.l), std::move(s.r)};
    Level(c, kPeak, kRms);
    StartOnAnEvenMoment(c, 60.0f / p.bpm);
    out.push_back(std::move(c));
  }
  // The sea is set quieter than the pieces. It needs no search for an even start, since
  // SeaAmbience has already cross-faded its join.
  StereoClip sea = SeaAmbience(36.0f);
  Level(sea, 0.16f, 0.045f);
  out.push_back(std::move(sea));
  return out;
}

// Returns false if the file can't be opened, the encoder refuses the settings or a write fails. A
// failed write can leave an incomplete file behind.
bool WriteOgg(const std::string& path, const StereoClip& clip, float quality) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kMusicRate, quality) != 0) {
    // The info struct has to be cleared even when the setup fails.
    vorbis_info_clear(&vi);
    std::fclose(file);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  // Takes the name after the last slash. With no slash, npos + 1 wraps to 0 and the whole path is
  // used.
  vorbis_comment_add_tag(&vc, "TITLE", path.substr(path.find_last_of('/') + 1).c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5a6f7261);  // a fixed serial number: the same file on every run
  bool ok = true;
  // Collects errors in ok instead of returning, so that the encoder's state is still released at
  // the end.
  auto writePage = [&](const ogg_page& pg) {
    ok &= std::fwrite(pg.header, 1, static_cast<size_t>(pg.header_len), file) == static_cast<size_t>(pg.header_len);
    ok &= std::fwrite(pg.body, 1, static_cast<size_t>(pg.body_len), file) == static_cast<size_t>(pg.body_len);
  };
  {
    ogg_packet header, comments, codebooks;
    // A Vorbis stream starts with these three header packets, in this order. The flush after them
    // closes the page, so the audio begins on a new one as the format requires.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page pg;
    while (ogg_stream_flush(&os, &pg) != 0) writePage(pg);
  }
  const size_t frames = clip.left.size();
  constexpr size_t kChunk = 4096;
  // Has no end condition of its own: the pass with count 0 tells the encoder that the input is
  // over, collects its last blocks and then breaks. 10000 frames go in as 4096, 4096, 1808 and 0.
  for (size_t at = 0;; at += kChunk) {
    const size_t count = at < frames ? std::min(kChunk, frames - at) : 0;
    if (count == 0) {
      vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    } else {
      // The encoder supplies one buffer per channel, so left and right are not interleaved.
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) {
        buf[0][i] = clip.left[at + i];
        buf[1][i] = clip.right[at + i];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(count));
    }
    // The encoder gathers input until it has a full block, so a chunk may yield no block or
    // several; the loops take out what is ready before more goes in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        ogg_page pg;
        while (ogg_stream_pageout(&os, &pg) != 0) writePage(pg);
      }
    }
    if (count == 0) break;
  }
  // Writes what is left in a page that was not full yet.
  ogg_page pg;
  while (ogg_stream_flush(&os, &pg) != 0) writePage(pg);
  // Cleared in the reverse order of dependence: the block uses the dsp state, which in turn uses
  // vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose stands first so that the file is closed even when ok is false. It also writes out
  // buffered data, so its result can show a full disk that fwrite did not.
  return std::fclose(file) == 0 && ok;
}

}  // namespace synth
