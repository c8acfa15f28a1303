/*
 * Makes the game's sound effects by arithmetic alone and writes the bank that ties event names to
 * them. Small builders for bubbles, bells, glides and filtered noise are combined with a table of
 * animal voices; BuildClips turns these into pairs of path and samples, levelled by Add on the way
 * out. BuildBank then names the same paths in JSON entries with volume and variation. The two
 * share nothing but the table and the path strings, so a clip that is renamed or removed in one
 * has to be changed in the other as well.
 */
#include "sound_synth/catalogue.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// ---------------- building blocks ----------------

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A small rising bubble.
Buf Bubble(float f0, float dur, float rise = 1.8f) {
  // The pitch climbs in a straight line to f0 * (1 + rise): with the default 1.8, a bubble at 420
  // ends at 1176.
  Buf b = Tone(dur, [=](float t) { return f0 * (1 + rise * t / dur); });
  ShapeDecay(b, 0.004f, dur * 0.4f);
  return b;
}

// A struck note: a soft bell or music-box tone.
Buf Bell(float f, float dur, float tau, float bright = 0.3f) {
  Buf a = Tone(dur, [=](float) { return f; });
  Buf h = Tone(dur, [=](float) { return f * 2; });
  Buf h3 = Tone(dur, [=](float) { return f * 3; });
  // The overtones at two and three times the pitch are added before the decay is shaped, so all
  // three fade together. The default bright gives them gains of 0.3 and 0.075; 0 leaves a pure
  // tone.
  MixInto(a, h, 0, bright);
  MixInto(a, h3, 0, bright * 0.25f);
  ShapeDecay(a, 0.006f, tau);
  return a;
}

// A glide between two pitches with a smooth envelope.
Buf Blip(float from, float to, float dur, float rolloff = 8, int harmonics = 1) {
  // Swapping from and to turns a rising sound into its falling partner, which is how the start and
  // stop pairs below are made.
  Buf b = Tone(dur, [=](float t) { return from + (to - from) * (t / dur); }, rolloff, harmonics);
  ShapeAttackRelease(b, 0.01f, dur * 0.6f);
  return b;
}

// Noise through a low pass whose cutoff follows cutoff(t).
Buf SweptNoise(float dur, Noise& nz, const std::function<float(float)>& cutoff) {
  Buf b = WhiteNoise(dur, nz);
  // State of two one-pole low passes in a row, the second fed by the first for a steeper cut. It
  // lives outside the loop because each sample builds on the one before.
  float y = 0, y2 = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Worked out afresh for each sample so that the cutoff can move. The cutoff must not go below
    // zero: the factor would turn negative and the filter would run away instead of settling.
    const float a = 1 - std::exp(-2 * kPi * cutoff(t) / kRate);
    y += a * (b[i] - y);
    y2 += a * (y - y2);
    b[i] = y2;
  }
  return b;
}

// ---------------- animal voices ----------------

struct Kind {
  // Serves as clip folder, as part of the event names and as noise seed, so renaming an animal
  // changes all three.
  const char* name;
  float f0;        // voice pitch
  float glide;     // pitch at the end of a call, relative to its start
  // The depth is a fraction of the pitch: 0.02 sways it by 2% to either side, and 0 gives a steady
  // voice.
  float vibHz, vibDepth;
  float rolloff;   // harmonics fall off as 1/k^rolloff: high = pure, low = reedy
  int harmonics;
  float breath;    // breathy noise
  float growlHz, growlDepth;
  // With 0 the resonance is skipped, and any breath is centred on the voice pitch instead.
  float formant;   // the mouth's resonance
  float dur;       // a call's length
  // Each syllable lasts the full dur. The Kangaroo's touch call is three of 0.09 s with gaps of
  // 0.027 s, 0.324 s in all.
  int syllables;
  float size;      // 0 small .. 1 huge: footsteps and shared sounds follow it
};

// Friendly characters: big animals hum and rumble low, birds whistle, small ones squeak.
const Kind kKinds[] = {
    {"Brontosaurus", 70, 1.25f, 3, 0.02f, 2.5f, 6, 0.05f, 0, 0, 400, 0.9f, 1, 1.0f},
    {"Triceratops", 110, 0.85f, 4, 0.02f, 2.0f, 6, 0.10f, 18, 0.25f, 500, 0.28f, 2, 0.85f},
    {"Glyptodon", 140, 0.9f, 5, 0.02f, 2.5f, 5, 0.30f, 0, 0, 600, 0.18f, 3, 0.7f},
    {"Spinosaurus", 90, 0.8f, 4, 0.02f, 2.0f, 6, 0.12f, 24, 0.35f, 450, 0.6f, 1, 0.9f},
    {"Elasmosaurus", 200, 1.5f, 4, 0.03f, 4.0f, 3, 0.03f, 0, 0, 700, 0.8f, 1, 0.8f},
    {"Stegosaurus", 120, 1.1f, 4, 0.02f, 2.0f, 5, 0.08f, 0, 0, 550, 0.3f, 2, 0.85f},
    {"Mammouth", 300, 1.45f, 6, 0.03f, 1.6f, 7, 0.05f, 0, 0, 900, 0.55f, 1, 0.95f},
    {"TRex", 85, 0.8f, 3, 0.02f, 2.0f, 6, 0.15f, 22, 0.35f, 420, 0.6f, 1, 0.95f},
    {"Kangaroo", 260, 0.9f, 6, 0.02f, 3.0f, 4, 0.10f, 0, 0, 800, 0.09f, 3, 0.5f},
    {"Kiwi", 1800, 1.3f, 10, 0.03f, 12.0f, 1, 0.0f, 0, 0, 0, 0.12f, 2, 0.15f},
    {"Echidna", 420, 0.9f, 0, 0, 4.0f, 3, 0.6f, 0, 0, 1200, 0.07f, 4, 0.25f},
    {"Koala", 150, 0.9f, 3, 0.02f, 2.0f, 5, 0.35f, 16, 0.3f, 500, 0.22f, 2, 0.45f},
    {"Wombat", 180, 0.85f, 4, 0.02f, 2.5f, 4, 0.30f, 0, 0, 600, 0.12f, 2, 0.5f},
    {"Platypus", 320, 1.0f, 0, 0, 3.0f, 4, 0.10f, 28, 0.4f, 900, 0.3f, 1, 0.3f},
    {"Lemur", 900, 1.4f, 8, 0.03f, 6.0f, 2, 0.05f, 0, 0, 1500, 0.14f, 2, 0.3f},
    {"Chamaleon", 600, 0.6f, 0, 0, 6.0f, 2, 0.10f, 0, 0, 1200, 0.08f, 2, 0.2f},
    // The polar herd: the penguin honks in a reedy, rasping bray, the polar bear growls deep but
    // rising, the seal barks in short falling "ork"s, the walrus bellows low and long, the arctic
    // fox yips high and quick, the snowy owl hoots round and airy, the reindeer grunts, and the
    // puffin purrs a low rolling growl.
    {"Penguin", 480, 1.2f, 5, 0.02f, 1.2f, 8, 0.10f, 34, 0.25f, 1200, 0.13f, 3, 0.35f},
    {"PolarBear", 95, 1.12f, 3, 0.02f, 2.0f, 7, 0.20f, 18, 0.3f, 420, 0.5f, 1, 1.0f},
    {"Seal", 420, 0.75f, 0, 0, 1.8f, 6, 0.18f, 0, 0, 850, 0.1f, 3, 0.5f},
    {"Walrus", 80, 0.85f, 3, 0.02f, 1.6f, 8, 0.08f, 9, 0.2f, 350, 0.7f, 1, 0.95f},
    {"ArcticFox", 820, 1.5f, 0, 0, 3.0f, 4, 0.05f, 0, 0, 1600, 0.08f, 3, 0.3f},
    {"SnowyOwl", 400, 0.92f, 4, 0.01f, 12.0f, 1, 0.08f, 0, 0, 0, 0.28f, 2, 0.35f},
    {"Reindeer", 130, 0.8f, 0, 0, 2.0f, 6, 0.45f, 25, 0.35f, 450, 0.14f, 2, 0.75f},
    {"Puffin", 170, 0.95f, 0, 0, 2.2f, 6, 0.15f, 32, 0.55f, 650, 0.45f, 1, 0.2f},
    {"Elephant", 350, 1.5f, 6, 0.03f, 1.6f, 7, 0.05f, 0, 0, 1000, 0.5f, 1, 1.0f},
    {"Crocodile", 100, 0.9f, 3, 0.02f, 2.0f, 6, 0.15f, 20, 0.4f, 420, 0.45f, 1, 0.8f},
    {"Zebra", 450, 1.35f, 7, 0.04f, 2.5f, 5, 0.12f, 0, 0, 1100, 0.16f, 3, 0.7f},
    {"Hippo", 75, 1.1f, 3, 0.02f, 2.0f, 6, 0.10f, 14, 0.3f, 380, 0.25f, 2, 1.0f},
    {"Giraffe", 160, 1.05f, 3, 0.02f, 4.0f, 4, 0.05f, 0, 0, 500, 0.5f, 1, 0.9f},
    {"Flamingo", 500, 0.9f, 5, 0.02f, 2.0f, 5, 0.05f, 0, 0, 1300, 0.15f, 2, 0.35f},
    {"Rhino", 120, 0.85f, 3, 0.02f, 2.0f, 5, 0.45f, 0, 0, 500, 0.22f, 1, 0.95f},
    {"Lion", 120, 0.75f, 3, 0.02f, 2.0f, 6, 0.18f, 20, 0.3f, 480, 0.55f, 1, 0.85f},
};

// An unknown name is not reported: it gets the first row of the table, so the order of the rows
// matters to callers.
const Kind& KindNamed(const std::string& name) {
  for (const Kind& k : kKinds)
    if (name == k.name) return k;
  return kKinds[0];
}

// One voiced sound: a gliding tone, then mouth resonance, breath and growl where the animal has
// them, then the envelope. The envelope comes last so that the noise fades with the voice.
Buf Syllable(const Kind& k, float dur, float pitchMul, float glide, Noise& nz) {
  const float f0 = k.f0 * pitchMul;
  auto freq = [=](float t) {
    const float u = t / dur;
    // A slight arch over the glide, 5% higher halfway through and back to nothing at both ends.
    const float arch = 1 + 0.05f * std::sin(kPi * u);
    // The glide runs from 1 to its ratio: 70 with a glide of 1.25 ends at 87.5, before vibrato.
    return f0 * (1 + (glide - 1) * u) * arch * (1 + k.vibDepth * std::sin(2 * kPi * k.vibHz * t));
  };
  Buf b = Tone(dur, freq, k.rolloff, k.harmonics);
  if (k.formant > 0) {
    // The filtered copy is taken before the voice is turned down to 0.6, so the two levels can be
    // tuned apart.
    Buf f = BandPass(b, k.formant, 3);
    Scale(b, 0.6f);
    MixInto(b, f, 0, 0.4f / 3);
  }
  if (k.breath > 0) {
    // Noise is drawn only when there is breath. Giving an animal breath, or taking it away,
    // therefore shifts the later draws of a caller that goes on using the same generator.
    Buf n = BandPass(WhiteNoise(dur, nz), k.formant > 0 ? k.formant : f0, 2);
    LowPass(n, 2500);
    MixInto(b, n, 0, k.breath);
  }
  if (k.growlDepth > 0) Tremolo(b, k.growlHz, k.growlDepth);
  // The limits relative to dur keep attack and release within 70% of even the shortest syllable:
  // at 0.07 s they are 0.0175 and 0.0315 s.
  ShapeAttackRelease(b, std::min(0.04f, dur * 0.25f), std::min(0.15f, dur * 0.45f));
  return b;
}

// The position of a value goes into the noise seed, so reordering these changes how the breathy
// calls sound.
enum class CallKind { Touch, Idle, Final };

Buf Call(const Kind& k, CallKind c) {
  // Seeded from the name and the kind of call, for example "Lion1" for the Lion's idle call, so a
  // voice does not depend on which clips were made before it.
  Noise nz(Hash(std::string(k.name) + static_cast<char>('0' + static_cast<int>(c))));
  float dur = k.dur, pitch = 1, glide = k.glide;
  int syll = k.syllables;
  if (c == CallKind::Touch) {
    pitch = 1.06f;
    glide = k.glide * 1.08f;  // a happy lift at the end
  } else if (c == CallKind::Idle) {
    // The floor keeps short voices audible: the Kangaroo's 0.09 s would shrink to 0.0495 s and
    // gets 0.12 s instead, while the Brontosaurus goes from 0.9 to 0.495 s.
    dur = std::max(0.12f, k.dur * 0.55f);
    pitch = 1.12f;
    syll = 1;
  } else {
    pitch = 1.15f;
    glide = k.glide * 1.15f;
    syll = k.syllables + 1;
  }
  Buf out;
  // The pause grows with the syllable and stops at 0.08 s, which is reached at a dur of about 0.27
  // s.
  const float gap = std::min(0.08f, dur * 0.3f);
  float at = 0;
  for (int i = 0; i < syll; ++i) {
    // Each syllable a little different, like a real voice.
    const float p = pitch * (1 + 0.04f * static_cast<float>(i % 2 == 0 ? i : -i));
    // The factor p alternates above and below the call's pitch and strays further each time: 1,
    // 0.96, 1.08, 0.88 and so on.
    Buf s = Syllable(k, dur, p, glide, nz);
    MixInto(out, s, at);
    at += dur + gap;
  }
  return out;
}

Buf Step(const Kind& k) {
  Noise nz(Hash(std::string(k.name) + "step"));
  // Size drives the whole step and must stay within 0 to 1. A huge animal gets a thud from 70
  // lasting 0.24 s, one of size 0.5 starts at 145 and lasts 0.18 s; a size near 1.5 would bring
  // the pitch down to zero.
  const float base = 220 - 150 * k.size;
  const float dur = 0.12f + 0.12f * k.size;
  Buf b = Tone(dur, [=](float t) { return base * (1 - 0.5f * t / dur); });
  ShapeDecay(b, 0.003f, 0.03f + 0.04f * k.size);
  Buf n = WhiteNoise(dur, nz);
  // The same low pass is run twice for a steeper cut. The limit is 300 at size 1 and 550 at size
  // 0.5, so big feet sound duller.
  LowPass(n, 300 + 500 * (1 - k.size));
  LowPass(n, 300 + 500 * (1 - k.size));
  ShapeDecay(n, 0.002f, 0.015f);
  MixInto(b, n, 0, 1.5f);
  return b;
}

// ---------------- the clips ----------------

void Add(std::vector<Clip>& out, const std::string& path, Buf b, float peak, bool loop = false) {
  if (loop) {
    // Loops keep their edges: a fade would be heard at every turn.
    LowPass(b, 5000);
    LowPass(b, 5000);
    const float p = Peak(b);
    if (p > 0) Scale(b, peak / p);
  } else {
    Finish(b, peak);
  }
  // Sustained tones are louder than their peak suggests: hold every clip to the same loudness cap.
  constexpr float kMaxRms = 0.15f;
  // Only turns clips down. One with an RMS of 0.3 is halved, and its peak then ends at half of
  // what it was, so the peak passed in is an upper aim and not a promise.
  if (const float r = Rms(b); r > kMaxRms) Scale(b, kMaxRms / r);
  out.push_back({path, std::move(b)});
}

// The reference levels for the clips below; many use a fraction, such as 0.75 for an idle call,
// which gives 0.3375.
constexpr float kVoicePeak = 0.45f;
constexpr float kUiPeak = 0.35f;

}  // namespace

// Each block that needs noise seeds its own generator with a fixed string, so adding or changing
// one sound leaves the noise of the other blocks as it was. Within a block the order of the draws
// matters.
std::vector<Clip> BuildClips() {
  std::vector<Clip> out;

  // Animals: their own voices, in their own folder.
  for (const Kind& k : kKinds) {
    // BuildBank puts the same folder and file names together by hand for its events.
    const std::string dir = std::string("animals/") + k.name + "/";
    Add(out, dir + "touch.wav", Call(k, CallKind::Touch), kVoicePeak);
    Add(out, dir + "idle.wav", Call(k, CallKind::Idle), kVoicePeak * 0.75f);
    Add(out, dir + "final.wav", Call(k, CallKind::Final), kVoicePeak);
    Add(out, dir + "step.wav", Step(k), kVoicePeak * 0.7f);
  }
  {
    // The copy keeps the name Koala and with it the seeds, so these are the Koala's own sounds,
    // with the idle call and the step at a lower peak. If that row were renamed, the lookup would
    // quietly return the first row.
    Kind generic = KindNamed("Koala");  // a middling voice for animals without their own
    Add(out, "animals/blink.wav", Call(generic, CallKind::Idle), kVoicePeak * 0.6f);
    Add(out, "animals/step.wav", Step(generic), kVoicePeak * 0.6f);
    Add(out, "animals/call.wav", Call(generic, CallKind::Touch), kVoicePeak);
  }
  {
    Noise nz(Hash("chomp"));
    Buf b;
    // Two bites 0.13 s apart, each with fresh noise and a short tone that falls from 260 to 196.
    for (float at : {0.0f, 0.13f}) {
      Buf n = BandPass(WhiteNoise(0.08f, nz), 700, 2);
      ShapeDecay(n, 0.002f, 0.02f);
      Buf t = Tone(0.08f, [](float t) { return 260 - 800 * t; });
      ShapeDecay(t, 0.002f, 0.025f);
      MixInto(n, t, 0, 0.4f);
      MixInto(b, n, at);
    }
    Add(out, "animals/chomp.wav", b, kVoicePeak * 0.6f);
  }
  {
    // Climbs from 350 to 665 over the half second, ever more slowly, with a wobble of 20 up and
    // down seven times a second.
    Buf b = Tone(0.5f, [](float t) { return 350 + 900 * t * (1 - 0.6f * t) + 20 * std::sin(2 * kPi * 7 * t); });
    ShapeAttackRelease(b, 0.05f, 0.2f);
    Add(out, "animals/whee.wav", b, kVoicePeak * 0.8f);
  }
  // Bumps: against animals (soft, round) and against the boat (wooden).
  {
    Noise nz(Hash("bump"));
    // Each pass writes a bump and a wood clip, the soft pair first. Both passes draw from one
    // generator, so a change to the noise of the soft pair also alters the hard one.
    for (int hard = 0; hard < 2; ++hard) {
      const float dur = hard ? 0.3f : 0.2f;
      Buf b = Tone(dur, [=](float t) { return (hard ? 100.0f : 130.0f) * (1 - 0.4f * t / dur); });
      ShapeDecay(b, 0.003f, hard ? 0.07f : 0.05f);
      Buf n = WhiteNoise(dur, nz);
      LowPass(n, 350);
      LowPass(n, 350);
      ShapeDecay(n, 0.002f, 0.02f);
      MixInto(b, n, 0, hard ? 2.0f : 1.2f);
      Add(out, hard ? "animals/bump_hard.wav" : "animals/bump_soft.wav", b, hard ? 0.42f : 0.32f);

      Buf w = Bell(hard ? 330.0f : 420.0f, dur, hard ? 0.07f : 0.05f, 0.5f);
      Buf wn = BandPass(WhiteNoise(dur, nz), 650, 6);
      ShapeDecay(wn, 0.002f, 0.03f);
      MixInto(w, wn, 0, 0.3f);
      Add(out, hard ? "animals/wood_hard.wav" : "animals/wood_soft.wav", w, hard ? 0.4f : 0.3f);
    }
  }

  // Water.
  for (int i = 0; i < 3; ++i) {
    Noise nz(Hash("splash" + std::to_string(i)));
    const float dur = 0.65f;
    // The filter closes from 2600 to 800 as the splash dies away; each variant sits 300 higher
    // than the one before.
    Buf b = SweptNoise(dur, nz, [=](float t) { return 2600.0f - 1800 * t / dur + 300.0f * static_cast<float>(i); });
    ShapeDecay(b, 0.01f, 0.16f);
    // The latest bubble starts by 0.5 s and lasts at most 0.1 s, so it still ends inside the 0.65
    // s of the splash.
    for (int k = 0; k < 6; ++k)
      MixInto(b, Bubble(nz.Range(350, 800), nz.Range(0.05f, 0.1f)), nz.Range(0.08f, 0.5f), 0.25f);
    Add(out, "water/splash_" + std::to_string(i + 1) + ".wav", b, 0.42f);
  }
  for (int i = 0; i < 2; ++i) {
    Noise nz(Hash("exit" + std::to_string(i)));
    // The cutoff falls from 1600 to 700. This slope would cross zero at 0.8 s, so a longer clip
    // needs a gentler one.
    Buf b = SweptNoise(0.45f, nz, [](float t) { return 1600.0f - 2000 * t; });
    ShapeDecay(b, 0.01f, 0.1f);
    for (int k = 0; k < 3; ++k) MixInto(b, Bubble(nz.Range(500, 900), 0.07f), nz.Range(0.02f, 0.3f), 0.3f);
    Add(out, "water/exit_" + std::to_string(i + 1) + ".wav", b, 0.32f);
  }
  {
    Buf b = Tone(0.28f, [](float t) { return 480 - 1000 * t; }, 3, 3);
    Buf f = BandPass(b, 500, 3);
    MixInto(b, f, 0, 0.3f);
    ShapeAttackRelease(b, 0.02f, 0.12f);
    // The closing bubble starts at 0.2 s and lasts 0.08 s, ending exactly with the 0.28 s tone.
    MixInto(b, Bubble(300, 0.08f), 0.2f, 0.5f);
    Add(out, "water/gulp.wav", b, 0.38f);
  }
  {
    Buf b;
    MixInto(b, Bubble(220, 0.1f, 1.2f), 0);
    MixInto(b, Bubble(260, 0.1f, 1.2f), 0.16f);
    LowPass(b, 1200);
    Add(out, "water/blub.wav", b, 0.35f);
  }
  {
    Noise nz(Hash("bubbles"));
    Buf b;
    // Starts are 0.08 s apart with up to 0.04 s of jitter, so the bubbles keep their order but may
    // overlap.
    for (int k = 0; k < 9; ++k) MixInto(b, Bubble(nz.Range(450, 1000), nz.Range(0.05f, 0.09f)), k * 0.08f + nz.Range(0, 0.04f));
    Add(out, "water/bubbles.wav", b, 0.3f);
  }
  {
    // A rise of 2 takes the bubble from 300 to 900 in 0.22 s, where the bell added at 0.2 s picks
    // up the same pitch.
    Buf b = Bubble(300, 0.22f, 2.0f);
    MixInto(b, Bell(900, 0.1f, 0.02f), 0.2f, 0.3f);
    Add(out, "water/bubble_up.wav", b, 0.35f);
  }
  {
    Noise nz(Hash("gurgle"));
    Buf b = SweptNoise(0.6f, nz, [](float) { return 700.0f; });
    Tremolo(b, 11, 0.8f);
    Buf t = Tone(0.6f, [](float t) { return 420 - 300 * t; });
    MixInto(b, t, 0, 0.4f);
    ShapeAttackRelease(b, 0.03f, 0.3f);
    Add(out, "water/gurgle.wav", b, 0.35f);
  }

  // Interface.
  for (int i = 0; i < 3; ++i) {
    // Three taps at 620, 690 and 760, which the bank groups under one event; each drops by just
    // under 10%.
    const float f = 620.0f + 70.0f * static_cast<float>(i);
    Buf b = Tone(0.12f, [=](float t) { return f * (1 - 0.8f * t); }, 3, 2);
    ShapeDecay(b, 0.003f, 0.035f);
    Add(out, "ui/tap_" + std::to_string(i + 1) + ".wav", b, kUiPeak);
  }
  {
    Noise nz(Hash("swish"));
    // The filter opens from 400 to 2800 at the middle and closes again. The divisor has to match
    // the clip's length for the sweep to end where it began.
    Buf b = SweptNoise(0.35f, nz, [](float t) { return 400 + 2400 * std::sin(kPi * t / 0.35f); });
    ShapeAttackRelease(b, 0.12f, 0.18f);
    Add(out, "ui/touch_menu.wav", b, 0.3f);
  }
  {
    Noise nz(Hash("shutter"));
    Buf b;
    // Two clicks 0.07 s apart; the low thump further down is laid under the second.
    for (float at : {0.0f, 0.07f}) {
      Buf n = BandPass(WhiteNoise(0.06f, nz), 1400, 2);
      ShapeDecay(n, 0.001f, 0.012f);
      MixInto(b, n, at);
    }
    Buf thump = Tone(0.1f, [](float t) { return 180 - 600 * t; });
    ShapeDecay(thump, 0.002f, 0.02f);
    MixInto(b, thump, 0.07f, 0.2f);
    Add(out, "ui/camera_shutter.wav", b, kUiPeak);
  }
  {
    Buf b;
    for (float f : {880.0f, 1320.0f, 1760.0f}) {
      Buf t = Tone(0.6f, [=](float) { return f; });
      // Higher tones are mixed in more softly, in inverse proportion to their pitch: gains of 1,
      // 0.67 and 0.5.
      MixInto(b, t, 0, 1 / (f / 880.0f));
    }
    Tremolo(b, 9, 0.5f);
    ShapeAttackRelease(b, 0.06f, 0.4f);
    Add(out, "ui/flash.wav", b, 0.25f);
  }
  {
    Buf b;
    // A major chord played upwards, C, E and G, with the last note held longest.
    MixInto(b, Bell(Midi(72), 0.6f, 0.25f), 0);
    MixInto(b, Bell(Midi(76), 0.6f, 0.25f), 0.12f);
    MixInto(b, Bell(Midi(79), 0.9f, 0.35f), 0.24f);
    Add(out, "ui/right.wav", b, kUiPeak);
  }
  {
    Buf b;
    for (int i = 0; i < 2; ++i) {
      // The second note is lower and starts at 0.22 s, just before the first ends at 0.24 s, so
      // the two join without a gap.
      const float f = i == 0 ? 330.0f : 262.0f;
      Buf t = Tone(0.24f, [=](float t) { return f * (1 + 0.015f * std::sin(2 * kPi * 6 * t)); }, 2.0f, 5);
      ShapeAttackRelease(t, 0.02f, 0.12f);
      MixInto(b, t, static_cast<float>(i) * 0.22f);
    }
    LowPass(b, 2000);
    Add(out, "ui/wrong.wav", b, kUiPeak);
  }
  Add(out, "gate/digit.wav", [] {
    Buf b = Bell(523, 0.12f, 0.03f, 0.2f);
    return b;
  }(), 0.3f);
  {
    Buf b;
    MixInto(b, Bell(392, 0.35f, 0.12f), 0);
    MixInto(b, Bell(523, 0.45f, 0.15f), 0.14f);
    Add(out, "gate/open.wav", b, kUiPeak);
    // The same two notes as for opening, in reverse order.
    Buf c;
    MixInto(c, Bell(523, 0.35f, 0.12f), 0);
    MixInto(c, Bell(392, 0.45f, 0.15f), 0.14f);
    Add(out, "gate/close.wav", c, kUiPeak);
  }

  // Island.
  Add(out, "island/ready.wav", Blip(440, 660, 0.22f, 3, 2), kUiPeak);
  Add(out, "island/wont.wav", Blip(660, 440, 0.22f, 3, 2), kUiPeak);
  {
    Buf b = Tone(0.14f, [](float t) { return 620 - 2000 * t; });
    ShapeDecay(b, 0.002f, 0.04f);
    // The bell enters at 0.06 s, while the falling tone, on its way from 620 to 340, is still
    // sounding.
    MixInto(b, Bell(1047, 0.4f, 0.12f, 0.1f), 0.06f, 0.35f);
    Add(out, "island/went.wav", b, kUiPeak);
  }
  {
    // The pitch climbs from 220 to 470 while a 12% wobble shrinks to nothing. The factor 1 - 2 * t
    // reaches zero exactly at 0.5 s, so a longer clip would start to wobble again.
    Buf b = Tone(0.5f, [](float t) { return (220 + 500 * t) * (1 + 0.12f * std::sin(2 * kPi * 12 * t) * (1 - 2 * t)); });
    ShapeDecay(b, 0.01f, 0.25f);
    Add(out, "island/leaving.wav", b, kUiPeak);
  }

  // Weather.
  {
    Noise nz(Hash("wind"));
    const float dur = 2.0f;
    Buf b = SweptNoise(dur, nz, [=](float t) { return 250 + 650 * std::sin(kPi * t / dur); });
    Buf rumble = SweptNoise(dur, nz, [](float) { return 90.0f; });
    // The filter at 90 lets little of the noise through, hence the high gain for the rumble.
    MixInto(b, rumble, 0, 2.5f);
    ShapeAttackRelease(b, 0.6f, 0.9f);
    Add(out, "weather/perturbation.wav", b, 0.35f);
  }
  {
    Noise nz(Hash("birds"));
    Buf b = Bell(1047, 1.0f, 0.4f, 0.1f);
    // The bell is halved before the chirps are added, so that it stays behind them.
    Scale(b, 0.5f);
    for (int i = 0; i < 6; ++i) {
      const float f = nz.Range(1900, 2500);
      // Each chirp rises by a quarter and falls back: one at 2000 peaks at 2500.
      Buf c = Tone(0.09f, [=](float t) { return f * (1 + 0.25f * std::sin(kPi * t / 0.09f)); });
      ShapeAttackRelease(c, 0.015f, 0.05f);
      MixInto(b, c, 0.15f + static_cast<float>(i) * 0.16f + nz.Range(0, 0.05f), 0.35f);
    }
    Add(out, "weather/clear.wav", b, 0.3f);
  }
  // Thunder: a soft, low rumble that rolls in, grumbles and fades; never a sharp crack.
  for (int k = 0; k < 2; ++k) {
    Noise nz(Hash(k == 0 ? "thunder" : "thunder far"));
    const float dur = k == 0 ? 2.8f : 2.2f;
    // The cutoff slides from 120 towards 70, which keeps the noise low from the first moment.
    Buf b = SweptNoise(dur, nz, [=](float t) { return 70 + 50 * std::exp(-t * 1.5f); });
    LowPass(b, 260);
    Buf grumble = SweptNoise(dur, nz, [](float) { return 45.0f; });
    MixInto(b, grumble, 0, 1.5f);
    Tremolo(b, k == 0 ? 3.1f : 2.3f, 0.45f);
    ShapeAttackRelease(b, 0.12f, dur * 0.7f);
    LowPass(b, 400);
    Add(out, k == 0 ? "weather/thunder_1.wav" : "weather/thunder_2.wav", b, 0.5f);
  }

  // Flowers and mussels.
  {
    // Opening steps up from note 76 to 81, closing steps down between the same two.
    Buf o;
    MixInto(o, Bell(Midi(76), 0.3f, 0.1f), 0);
    MixInto(o, Bell(Midi(81), 0.4f, 0.12f), 0.09f);
    Add(out, "flower/open.wav", o, 0.3f);
    Buf c;
    MixInto(c, Bell(Midi(81), 0.3f, 0.1f), 0);
    MixInto(c, Bell(Midi(76), 0.4f, 0.12f), 0.09f);
    Add(out, "flower/close.wav", c, 0.3f);
  }
  Add(out, "mussel/open.wav", Blip(180, 260, 0.3f, 2.5f, 4), 0.3f);
  {
    Buf b = Bell(300, 0.2f, 0.04f, 0.5f);
    Buf t = Tone(0.15f, [](float t) { return 140 - 300 * t; });
    ShapeDecay(t, 0.002f, 0.03f);
    MixInto(b, t, 0, 0.7f);
    Add(out, "mussel/close.wav", b, 0.32f);
  }
  Add(out, "mussel/bubble.wav", Bubble(420, 0.12f), 0.3f);
  Add(out, "tap/start.wav", Blip(500, 700, 0.18f, 2.0f, 4), 0.3f);
  Add(out, "tap/stop.wav", Blip(700, 500, 0.18f, 2.0f, 4), 0.3f);
  // A crab held still clicks its pincers twice; let go, it patters home on its little legs.
  {
    Noise nz(Hash("crab"));
    Buf b;
    for (int i = 0; i < 2; ++i) {
      Buf c = Bell(i == 0 ? 1750.0f : 1950.0f, 0.07f, 0.012f, 0.2f);
      Buf n = BandPass(WhiteNoise(0.05f, nz), 2400, 4);
      ShapeDecay(n, 0.001f, 0.006f);
      MixInto(c, n, 0, 0.5f);
      MixInto(b, c, static_cast<float>(i) * 0.09f);
    }
    Add(out, "tap/crab_start.wav", b, 0.3f);
    Buf r;
    for (int i = 0; i < 7; ++i) {
      Buf c = Bell(nz.Range(1300, 1700), 0.05f, 0.008f, 0.1f);
      // Seven taps 0.045 s apart fade from a gain of 1 to 0.4, as if moving away. Each lasts 0.05
      // s, so they run slightly into one another.
      MixInto(r, c, static_cast<float>(i) * 0.045f, 1 - 0.1f * static_cast<float>(i));
    }
    LowPass(r, 3500);
    Add(out, "tap/crab_stop.wav", r, 0.26f);
  }
  // A nautilus squeezed puffs out a soft bloop and a few bubbles; let go, one bubble floats up.
  {
    Noise nz(Hash("nautilus"));
    Buf b = Tone(0.22f, [](float t) { return 200 + 260 * t / 0.22f; }, 3, 3);
    ShapeAttackRelease(b, 0.02f, 0.14f);
    LowPass(b, 1500);
    // Added after the low pass, so the bubbles at 0.1, 0.17 and 0.24 s keep their brightness over
    // the dulled bloop.
    for (int k = 0; k < 3; ++k) MixInto(b, Bubble(nz.Range(450, 700), 0.07f), 0.1f + 0.07f * static_cast<float>(k), 0.35f);
    Add(out, "tap/nautilus_start.wav", b, 0.3f);
    Buf u = Bubble(320, 0.2f, 1.6f);
    LowPass(u, 2500);
    Add(out, "tap/nautilus_stop.wav", u, 0.28f);
  }

  // The finale.
  {
    Buf b;
    // C, E, G and the C above as note numbers. They start 0.17 s apart and the last rings for 0.9
    // s, which makes 1.41 s in all.
    const int notes[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
      const float f = Midi(notes[i]);
      const float dur = i == 3 ? 0.9f : 0.2f;
      Buf t = Tone(dur, [=](float t) { return f * (1 + 0.01f * std::sin(2 * kPi * 5 * t)); }, 1.8f, 6);
      ShapeAttackRelease(t, 0.02f, i == 3 ? 0.5f : 0.08f);
      MixInto(b, t, static_cast<float>(i) * 0.17f);
    }
    Add(out, "finale/celebration.wav", b, 0.4f);
  }
  {
    Noise nz(Hash("cheer"));
    Buf b = SweptNoise(1.6f, nz, [](float) { return 1000.0f; });
    ShapeAttackRelease(b, 0.3f, 0.8f);
    Scale(b, 0.4f);
    for (int i = 0; i < 14; ++i) {
      // A copy of the table row, so the new pitch and glide do not touch the Kangaroo's own voice.
      // What stays from it is the timbre: harmonics, resonance, breath and vibrato.
      Kind v = KindNamed("Kangaroo");
      v.f0 = nz.Range(280, 560);
      v.glide = nz.Range(1.1f, 1.4f);
      Buf s = Syllable(v, nz.Range(0.12f, 0.22f), 1, v.glide, nz);
      // Voices start by 1.3 s and last at most 0.22 s, so the crowd falls silent before the 1.6 s
      // of noise ends.
      MixInto(b, s, nz.Range(0, 1.3f), 0.5f);
    }
    Add(out, "finale/cheer.wav", b, 0.38f);
  }
  for (int i = 0; i < 3; ++i) {
    Noise nz(Hash("bang" + std::to_string(i)));
    Buf b = BandPass(WhiteNoise(0.35f, nz), 1000.0f + 200.0f * static_cast<float>(i), 1.5f);
    ShapeDecay(b, 0.001f, 0.03f);
    Buf t = Tone(0.2f, [](float t) { return 200 - 600 * t; });
    ShapeDecay(t, 0.002f, 0.05f);
    MixInto(b, t, 0, 0.5f);
    for (int k = 0; k < 4; ++k) {
      // No overtones here, so each spark is a single pure tone.
      Buf s = Bell(nz.Range(1500, 2300), 0.1f, 0.02f, 0);
      MixInto(b, s, nz.Range(0.03f, 0.2f), 0.12f);
    }
    Add(out, "finale/bang_" + std::to_string(i + 1) + ".wav", b, 0.3f);
  }

  return out;
}

// ---------------- the bank ----------------

nlohmann::ordered_json BuildBank() {
  using J = nlohmann::ordered_json;
  // This JSON type keeps the order of insertion, so the entries with an animal's name come before
  // the wildcard ones in the result.
  J events = J::object();
  // Numbers as the bank's readers would write them: 0.7, not 0.699999988.
  auto num = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
  // Builds the usual entry for one or more clips. A variation of 0 is left out of the entry and
  // not written as zero.
  auto group = [num](std::vector<std::string> clips, float volume, float volVar = 0.1f, float pitchVar = 0.03f) {
    J g = J::object();
    g["clips"] = clips;
    g["volume"] = num(volume);
    if (volVar > 0) g["volumeVariation"] = num(volVar);
    if (pitchVar > 0) g["pitchVariation"] = num(pitchVar);
    return g;
  };

  // The game's events without an object name.
  struct Plain {
    const char* event;
    J entry;
  };
  J celebration = group({"finale/celebration.wav"}, 0.7f, 0, 0);
  // The celebration also carries a playlist action, whose music file is not among the clips made
  // above.
  celebration["playlist"] = J{{"target", "PlaylistController"}, {"action", "switch"}, {"clips", {"music/finale.ogg"}}};
  J bang = group({"finale/bang_1.wav", "finale/bang_2.wav", "finale/bang_3.wav"}, 0.5f, 0.15f, 0.08f);
  bang["minInterval"] = 0.06;
  // Used twice below: once under the bare event name and once with a trailing wildcard, so an
  // event added here gets both.
  const std::vector<Plain> plain = {
      {"Celebration", celebration},
      {"Bang", bang},
      {"TouchOpen", group({"flower/open.wav"}, 0.5f)},
      {"TouchClose", group({"flower/close.wav"}, 0.5f)},
      {"UnderWater", group({"water/gurgle.wav"}, 0.5f)},
      {"TouchMenu", group({"ui/touch_menu.wav"}, 0.5f)},
      {"Perturbation", group({"weather/perturbation.wav"}, 0.6f, 0.05f, 0.02f)},
      {"Clear", group({"weather/clear.wav"}, 0.5f, 0.05f, 0.02f)},
      {"Thunder", [&] {
         J g = group({"weather/thunder_1.wav", "weather/thunder_2.wav"}, 0.55f, 0.15f, 0.06f);
         g["minInterval"] = num(0.4f);
         return g;
       }()},
      {"Wrong", group({"ui/wrong.wav"}, 0.6f, 0, 0)},
      {"Tap", group({"ui/tap_1.wav", "ui/tap_2.wav", "ui/tap_3.wav"}, 0.5f, 0.1f, 0.04f)},
      {"AnimalIsReleasedUnderwater", group({"water/bubble_up.wav"}, 0.5f)},
      {"AnimalGoesUnderwater", group({"water/gulp.wav"}, 0.5f)},
      {"AnimalIsLeavingIsland", group({"island/leaving.wav"}, 0.55f)},
      {"RandomFadeOut", J{{"playlist", J{{"target", "Ambience"}, {"action", "fadeOut"}, {"seconds", 4}}}}},
      {"RandomFadeIn", J{{"playlist", J{{"target", "Ambience"}, {"action", "fadeIn"}, {"seconds", 4}}}}},
      {"AnimalReadyToGoToTheIsland", group({"island/ready.wav"}, 0.5f, 0.05f, 0)},
      {"AnimalWontGoToTheIsland", group({"island/wont.wav"}, 0.5f, 0.05f, 0)},
      {"AnimalWentToTheIsland", group({"island/went.wav"}, 0.55f, 0.05f, 0)},
      {"BlinkNoise", group({"animals/blink.wav"}, 0.4f)},
      {"ReleasingUnderwater", group({"water/bubbles.wav"}, 0.45f)},
  };
  for (const Plain& p : plain) events[std::string("SfxCustom_") + p.event] = p.entry;

  // Fired with an animal's name: its own voice where it has one, shared water sounds pitched to
  // its size.
  for (const Kind& k : kKinds) {
    const std::string n = k.name, dir = "animals/" + n + "/";
    // Runs from 1.25 at size 0 down to 0.75 at size 1, in hundredths, so the same water clip
    // sounds deeper for a bigger animal; size 0.5 leaves it unchanged.
    const double pitch = std::round((1.25 - 0.5 * static_cast<double>(k.size)) * 100) / 100;
    auto pitched = [&](const std::string& clip, float volume) {
      J g = group({clip}, volume);
      g["pitch"] = pitch;
      return g;
    };
    events["SfxCustom_UnderWater_" + n] = pitched("water/gurgle.wav", 0.5f);
    events["SfxCustom_AnimalGoesUnderwater_" + n] = pitched("water/gulp.wav", 0.5f);
    // Uses the animal's own touch call and so needs no pitch: the voice already fits the size.
    events["SfxCustom_AnimalIsReleasedUnderwater_" + n] = group({dir + "touch.wav"}, 0.55f);
    events["SfxCustom_BlinkNoise_" + n] = group({dir + "idle.wav"}, 0.45f);
    events["SfxCustom_ReleasingUnderwater_" + n] = pitched("water/bubbles.wav", 0.45f);
    // Events of the animals' skeletal animations.
    events[n + "_Step"] = group({dir + "step.wav"}, 0.45f, 0.15f, 0.05f);
    events[n + "_Call"] = group({dir + "touch.wav"}, 0.55f);
    events[n + "_Blink"] = group({dir + "idle.wav"}, 0.35f);
    // There is a single chomp clip, so it is pitched by size like the water sounds, while step,
    // call and blink use clips of their own.
    events[n + "_Chomp"] = pitched("animals/chomp.wav", 0.45f);
  }
  // Any other object name (flowers, clones, new animals) falls back to the plain event's sound.
  for (const Plain& p : plain) events[std::string("SfxCustom_") + p.event + "_*"] = p.entry;
  // Skeleton events of animals without a name of their own, or of a kind not listed above.
  for (const char* e : {"Step", "Call", "Blink", "Chomp"}) {
    J g = std::string(e) == "Step"    ? group({"animals/step.wav"}, 0.4f, 0.15f, 0.05f)
          : std::string(e) == "Call"  ? group({"animals/call.wav"}, 0.5f)
          : std::string(e) == "Blink" ? group({"animals/blink.wav"}, 0.35f)
                                      : group({"animals/chomp.wav"}, 0.45f);
    events[e] = g;
    // Covers both spellings: the bare event, and one with any name in front of it.
    events[std::string("*_") + e] = g;
  }
  return J{{"events", events}};
}

}  // namespace synth
