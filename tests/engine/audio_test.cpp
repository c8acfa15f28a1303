// Clips, voices on the silent output, emitters, "TempAudio", the music playlist and the sound bank.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_bank.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/music_playlist.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "support/world_fixture.h"

using engine::Audio;
using engine::AudioBank;
using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using engine::MusicPlaylist;
using engine::Object;

namespace {

// The tests count entries of the shared played-sounds log from zero, so it must be empty when a
// test begins; a test that plays in a loop clears it itself with Audio::ClearPlayed().
class AudioTest : public testing_support::WorldTest {
 protected:
  static const std::vector<engine::PlayedSound>& played() { return Audio::played(); }
  // Runs frames until at least `seconds` of game time have passed.
  static void Seconds(float seconds) {
    // The end is fixed once from the game clock, and whole frames run up to it, so the wait can
    // overshoot by up to a frame; callers leave a margin for that. The loop ends only because
    // Frames moves engine::Time::time on.
    const double until = engine::Time::time + seconds;
    while (engine::Time::time < until) Frames(1);
  }
};

// ---- WAV decoding ----

std::string Le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
// Lowest byte first, as RIFF stores its numbers: 22050 is 0x5622 and becomes 22 56 00 00.
std::string Le32(uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
          static_cast<char>((v >> 24) & 0xff)};
}
// Writes the format numbers as given, even ones the decoder refuses, so a test can spoil one field
// and keep the rest consistent. The samples start at byte 44: 12 for the RIFF header, 24 for the
// fmt chunk, 8 for the data chunk's header.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data, bool withData = true) {
  // Bytes per second and bytes per frame follow from the other fields: 44100 Hz, 2 channels and 16
  // bits give 176400 and 4.
  std::string fmt = Le16(format) + Le16(channels) + Le32(static_cast<uint32_t>(rate)) +
                    Le32(static_cast<uint32_t>(rate * channels * bits / 8)) + Le16(channels * bits / 8) + Le16(bits);
  std::string body = "WAVE" + std::string("fmt ") + Le32(16) + fmt;
  if (withData) body += "data" + Le32(static_cast<uint32_t>(data.size())) + data;
  // The RIFF size leaves out its own first 8 bytes: with one 16-bit mono sample the body is 4 + 24
  // + 8 + 2 = 38 bytes and the file 46.
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

// One clip object takes all three decodes, so a decode has to replace the samples of the one
// before, not add to them.
TEST(WavDecode, MonoAndStereoAndEightBit) {
  engine::AudioClip clip;
  std::string err;
  ASSERT_TRUE(engine::DecodeWav(Wav(1, 1, 22050, 16, Le16(1000) + Le16(-2000)), clip, err)) << err;
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{1000, -2000}));

  ASSERT_TRUE(engine::DecodeWav(Wav(1, 2, 44100, 16, Le16(1000) + Le16(3000)), clip, err)) << err;
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{2000}));  // the channels are averaged

  // Eight-bit WAV samples are unsigned with silence at 128, so 128 becomes 0 and 255 becomes (255
  // - 128) * 256 = 32512.
  ASSERT_TRUE(engine::DecodeWav(Wav(1, 1, 8000, 8, std::string{static_cast<char>(128), static_cast<char>(255)}), clip, err));
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{0, 127 * 256}));
  EXPECT_FLOAT_EQ(clip.length(), 2.0f / 8000.0f);
}

TEST(WavDecode, RejectsWhatItCannotPlay) {
  struct Case {
    std::string bytes;
    std::string reason;
  };
  // Cut to 30 bytes for the last case, this file ends 10 bytes into the 16-byte fmt body that
  // starts at byte 20, so that chunk claims more than is there.
  const std::string good = Wav(1, 1, 22050, 16, Le16(5));
  const std::vector<Case> cases = {
      {"", "not a RIFF WAVE file"},
      {"RIFF\x04\0\0\0WAVX", "not a RIFF WAVE file"},
      {Wav(3, 1, 22050, 32, Le32(0)), "only uncompressed PCM"},
      {Wav(1, 6, 22050, 16, Le16(0)), "only mono or stereo"},
      {Wav(1, 1, 22050, 24, "abc"), "only 8 or 16 bit"},
      {Wav(1, 1, 1000, 16, Le16(0)), "sample rate out of range"},
      {Wav(1, 1, 22050, 16, "", false), "no data chunk"},
      {good.substr(0, 30), "chunk runs past the end"},
  };
  for (const Case& c : cases) {
    engine::AudioClip clip;
    std::string err;
    EXPECT_FALSE(engine::DecodeWav(c.bytes, clip, err)) << c.reason;
    // The reason is looked for inside the message, so the decoder may add details around it.
    EXPECT_NE(err.find(c.reason), std::string::npos) << "got: " << err;
  }
}

TEST(WavDecode, ShortDataChunkKeepsWhatIsThere) {
  std::string bytes = Wav(1, 1, 22050, 16, Le16(7) + Le16(8) + Le16(9));
  // Of the 6 data bytes 3 are left: the whole sample 7 and half of 8. The data header still says
  // 6, yet a data chunk that is cut short is played as far as its whole samples go, unlike a cut
  // fmt chunk, which is refused.
  bytes.resize(bytes.size() - 3);  // the last sample and a half are missing
  engine::AudioClip clip;
  std::string err;
  ASSERT_TRUE(engine::DecodeWav(bytes, clip, err)) << err;
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{7}));
}

TEST(WavDecode, DamagedFilesNeverReadPastTheirBytes) {
  // Every cut of a good file and many single-byte changes: each is decoded or refused, never more.
  std::string data;
  // 64 values from -9000 to 9900 make 128 bytes, which are 32 stereo frames in a file of 172
  // bytes.
  for (int i = 0; i < 64; ++i) data += Le16(i * 300 - 9000);
  const std::string good = Wav(1, 2, 22050, 16, data);
  // Runs from the empty string up to and including the whole file.
  for (size_t n = 0; n <= good.size(); ++n) {
    engine::AudioClip clip;
    std::string err;
    std::string cut = good.substr(0, n);
    if (engine::DecodeWav(cut, clip, err)) {
      // A sample decoded here has used up one stereo frame of 4 bytes, so more than n / 4 samples
      // would mean reading past the cut. The whole file gives 32 * 4 = 128, within 172.
      EXPECT_LE(clip.samples.size() * 4, n);
    } else {
      EXPECT_FALSE(err.empty());
    }
  }
  // A fixed seed makes the same 2000 changes on every run, so a failure can be repeated; the
  // unsigned arithmetic wraps by definition.
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    std::string bad = good;
    // Position and new value come from different bits of the same number. The byte may land on its
    // old value, so a successful decode is as acceptable as a refusal.
    bad[(seed >> 8) % bad.size()] = static_cast<char>(seed >> 24);
    engine::AudioClip clip;
    std::string err;
    if (engine::DecodeWav(bad, clip, err)) {
      // The limit is looser than for the cuts because a changed header may turn the data into
      // 8-bit mono, where one sample takes a single byte.
      EXPECT_LE(clip.samples.size(), bad.size());
    }
  }
}

// ---- clips and output ----

TEST_F(AudioTest, ClipsAreDecodedOnceAndMissingOnesWarnOnce) {
  auto a = engine::AudioClips::Load("tone_a.wav");
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->length(), 0.5f, 1e-4);
  // Compares the pointers: the second load must hand out the very same clip, not an equal one.
  EXPECT_EQ(engine::AudioClips::Load("tone_a.wav"), a);
  LogCapture log;
  EXPECT_FALSE(engine::AudioClips::Load("nope.wav"));
  EXPECT_FALSE(engine::AudioClips::Load("nope.wav"));
  EXPECT_FALSE(engine::AudioClips::Load("../project.json"));
  // Two loads of nope.wav give one warning, and the path that climbs out of the folder gives the
  // other.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("nope.wav"));
}

TEST_F(AudioTest, WithoutADeviceTheGameRunsAndSoundsAreLogged) {
  EXPECT_FALSE(Audio::deviceOpen());
  Object* o = world().CreateObject("Koala");
  auto* src = o->AddComponent<AudioSource>();
  src->clip = "tone_b.wav";
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Frames(30);
  // With no device to report the end of a sound, the voice is ended by game time, so running
  // frames is enough and the test need not wait.
  EXPECT_FALSE(src->isPlaying());  // 0.25 s of game time have passed
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "tone_b.wav");
  EXPECT_EQ(played()[0].origin, "Koala");
  // The event name is empty because the emitter was played directly, not through the sound bank.
  EXPECT_EQ(played()[0].event, "");
}

TEST_F(AudioTest, EmitterVolumeIsClampedWhereverItComesFrom) {
  struct Case {
    float volume, scale, expected;
  };
  // Volume and scale are clamped separately before they are multiplied: 0.5 with scale 9 stays
  // 0.5, whereas clamping only the product 4.5 would give 1. NaN has to end as 0.
  const Case cases[] = {{0.5f, 1, 0.5f}, {1.7f, 1, 1}, {-3, 1, 0}, {0.8f, 0.5f, 0.4f}, {0.5f, 9, 0.5f},
                        {0.5f, -1, 0}, {std::nanf(""), 1, 0}};
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  for (const Case& c : cases) {
    // Emptied for each case so that the size check below counts this case's sound alone.
    Audio::ClearPlayed();
    src->SetVolume(c.volume);
    // Comparisons with NaN are false, so these two checks also fail if a NaN stays in the field.
    EXPECT_GE(src->volume, 0);
    EXPECT_LE(src->volume, 1);
    src->PlayOneShot("tone_a.wav", c.scale);
    ASSERT_EQ(played().size(), 1u);
    EXPECT_FLOAT_EQ(played()[0].volume, c.expected) << c.volume << " x " << c.scale;
  }
  // A volume written straight into the field (as a scene may) is clamped when used.
  Audio::ClearPlayed();
  src->volume = 42;
  src->PlayOneShot("tone_a.wav");
  EXPECT_FLOAT_EQ(played().at(0).volume, 1);
}

TEST_F(AudioTest, OneShotsOverlapAndStopWithTheirEmitter) {
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  src->PlayOneShot("tone_a.wav");
  src->PlayOneShot("tone_b.wav");
  src->PlayOneShot("tone_a.wav");
  EXPECT_EQ(Audio::playingCount(), 3);
  Seconds(0.3f);
  // After 0.3 s the 0.25 s tone_b is over, while both 0.5 s tone_a voices still sound.
  EXPECT_EQ(Audio::playingCount(), 2);  // tone_b was shorter
  world().Destroy(o);
  Frames(1);
  EXPECT_EQ(Audio::playingCount(), 0);
  // The log records starts, so voices that end or are stopped stay in it.
  EXPECT_EQ(played().size(), 3u);
}

// A one-shot keeps its own scale for as long as it sounds, and a new emitter volume is multiplied
// by it again: the voice started at 0.5 goes to 0.4 * 0.5 = 0.2, the unscaled one to 0.4.
TEST_F(AudioTest, VolumeChangeReachesOneShotsStillSounding) {
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  src->PlayOneShot("tone_a.wav", 0.5f);
  src->PlayOneShot("tone_b.wav");
  auto v = src->voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v[0]), 0.5f);
  src->SetVolume(0.4f);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v[0]), 0.2f);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v[1]), 0.4f);
  src->volume = 0.8f;  // straight into the field: applied after the frame's updates
  Frames(1);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v[0]), 0.4f);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v[1]), 0.8f);
}

// A silent emitter has nothing to pass on; once it sounds again (a first time, or after its
// voices ended) a volume written into the field reaches its voices as before.
TEST_F(AudioTest, VolumeFieldReachesVoicesStartedAfterASilence) {
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  src->clip = "tone_a.wav";
  Frames(2);  // started, silent
  src->volume = 0.9f;
  Frames(1);
  src->PlayOneShot("tone_b.wav");
  ASSERT_EQ(src->voices().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(src->voices()[0]), 0.9f);
  src->volume = 0.3f;
  Frames(1);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(src->voices()[0]), 0.3f);
  Seconds(0.3f);  // tone_b is over: silent again
  EXPECT_FALSE(src->isPlaying());
  Frames(2);
  src->volume = 0.5f;
  Frames(1);
  src->Play();
  const engine::VoiceId v = src->voices().at(0);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v), 0.5f);
  src->volume = 0.6f;
  Frames(1);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v), 0.6f);
  // Another emitter's voice ending does not make this one forget its own.
  auto* other = world().CreateObject("other")->AddComponent<AudioSource>();
  other->PlayOneShot("tone_b.wav");
  // Long enough for tone_b (0.25 s) to end but not for tone_a (0.5 s), which Play started a frame
  // earlier, so v is still a sounding voice below.
  Seconds(0.3f);
  src->volume = 0.7f;
  Frames(1);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(v), 0.7f);
}

TEST_F(AudioTest, InactiveEmitterPlaysNothing) {
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  src->clip = "tone_a.wav";
  src->Play();
  // Switching the object off silences it at once, without a frame in between; the one entry
  // counted at the end is the Play before this line.
  o->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->PlayOneShot("tone_a.wav");
  src->Play();
  EXPECT_EQ(played().size(), 1u);
}

TEST_F(AudioTest, TempAudioRemovesItselfWhenTheClipIsDone) {
  struct Case {
    float pitch, lasts;
  };
  // A clip lasts its length divided by the pitch: tone_a's 0.5 s becomes 0.25 s at pitch 2 and 1 s
  // at pitch 0.5.
  for (const Case c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0.5f, 1.0f}}) {
    Object* t = AudioSource::PlayClipAtPoint("tone_a.wav", {3, -2, 0}, 2.5f, c.pitch);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "TempAudio");
    EXPECT_FLOAT_EQ(t->transform().position().x, 3);
    EXPECT_FLOAT_EQ(played().back().volume, 1);  // clamped
    EXPECT_FLOAT_EQ(played().back().pitch, c.pitch);
    // The object is destroyed while the test watches it, so it is followed by a handle, which then
    // gives null; the raw pointer t must not be used after the waits.
    engine::Handle<Object> h(t);
    // The two waits look about 0.05 s before and 0.05 s after the expected end, which leaves room
    // for the overshoot of whole frames.
    Seconds(c.lasts - 0.05f);
    EXPECT_TRUE(h.get()) << "pitch " << c.pitch;
    Seconds(0.1f);
    EXPECT_FALSE(h.get()) << "pitch " << c.pitch;
    EXPECT_EQ(world().Find("TempAudio"), nullptr);
  }
  // A clip that cannot be loaded must not leave an object behind, as it would have no end of sound
  // to remove it.
  EXPECT_EQ(AudioSource::PlayClipAtPoint("missing.wav", {}, 1), nullptr);
  EXPECT_EQ(world().Find("TempAudio"), nullptr);
}

// ---- music ----

TEST_F(AudioTest, PlaylistPlaysInOrderAndLoops) {
  Object* o = world().CreateObject("Music");
  auto* list = o->AddComponent<MusicPlaylist>();
  list->clips = {"music_a.wav", "music_b.wav"};
  list->fadeSeconds = 0;
  Frames(1);
  ASSERT_TRUE(list->isPlaying());
  EXPECT_EQ(list->currentClip(), "music_a.wav");
  Seconds(1.05f);
  EXPECT_EQ(list->currentClip(), "music_b.wav");
  Seconds(0.55f);
  EXPECT_EQ(list->currentClip(), "music_a.wav");
  list->Next();
  EXPECT_EQ(list->currentClip(), "music_b.wav");
  // music_b is the last clip, so without looping Next has nowhere to go and stops the list, where
  // before it would have wrapped round to music_a.
  list->loop = false;
  list->Next();
  EXPECT_FALSE(list->isPlaying());
  std::vector<std::string> clips;
  for (auto& p : played()) clips.push_back(p.clip);
  EXPECT_EQ(clips, (std::vector<std::string>{"music_a.wav", "music_b.wav", "music_a.wav", "music_b.wav"}));
}

TEST_F(AudioTest, PlaylistFallsSilentWhileSwitchedOffAndResumes) {
  Object* o = world().CreateObject("PlaylistController");
  auto* list = o->AddComponent<MusicPlaylist>();
  list->clips = {"music_a.wav"};
  Frames(1);
  EXPECT_EQ(Audio::playingCount(), 1);
  o->SetActive(false);
  EXPECT_EQ(Audio::playingCount(), 0);
  Frames(10);
  o->SetActive(true);
  EXPECT_EQ(Audio::playingCount(), 1);
  // Switching back on starts a new voice, hence a second entry; the ten frames spent switched off
  // must add none.
  EXPECT_EQ(played().size(), 2u);
  Seconds(3);  // one clip on repeat keeps playing
  EXPECT_EQ(Audio::playingCount(), 1);
}

TEST_F(AudioTest, PlaylistFadesInAtItsVolume) {
  Object* o = world().CreateObject("Music");
  auto* list = o->AddComponent<MusicPlaylist>();
  list->clips = {"music_a.wav"};
  list->volume = 0.6f;
  list->fadeSeconds = 1;
  Frames(1);
  // One frame is a sixtieth of the one-second fade: 0.6 / 60 = 0.01. The tolerance is as large as
  // that step, so a frame more or less passes.
  EXPECT_NEAR(Audio::VolumeOf(list->voice()), 0.6f / 60, 0.01f);
  Seconds(0.5f);
  EXPECT_NEAR(Audio::VolumeOf(list->voice()), 0.3f, 0.02f);
  // Brings the total past 1 s, so the fade is complete and the volume must be exactly the list's
  // own.
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(list->voice()), 0.6f);
  list->SetVolume(3);
  EXPECT_FLOAT_EQ(Audio::VolumeOf(list->voice()), 1);
}

TEST_F(AudioTest, PlaylistFadesOutThenStops) {
  Object* o = world().CreateObject("Music");
  auto* list = o->AddComponent<MusicPlaylist>();
  list->clips = {"music_a.wav"};
  list->fadeSeconds = 0;
  Frames(1);
  // The fade lasts 0.5 s: the list still plays after 0.3 s and is silent after 0.6 s. It must also
  // stay stopped instead of repeating its only clip.
  list->FadeOut(0.5f);
  Seconds(0.3f);
  EXPECT_TRUE(list->isPlaying());
  Seconds(0.3f);
  EXPECT_FALSE(list->isPlaying());
  EXPECT_EQ(Audio::playingCount(), 0);
}

// ---- the sound bank ----

TEST_F(AudioTest, BankPlaysTheEventsClipAndLogsIt) {
  Object* koala = world().CreateObject("Koala");
  // The clip, volume and pitch expected below come from the bank in the test assets, so a change
  // to this event there must be matched here.
  AudioBank::FireCustomEvent("SfxCustom_BlinkNoise_Koala", koala);
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].event, "SfxCustom_BlinkNoise_Koala");
  EXPECT_EQ(played()[0].clip, "tone_a.wav");
  EXPECT_EQ(played()[0].origin, "Koala");
  EXPECT_FLOAT_EQ(played()[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(played()[0].pitch, 1);
}

TEST_F(AudioTest, UnknownEventPlaysNothingAndRaisesNoAlarm) {
  LogCapture log;
  AudioBank::FireCustomEvent("SfxCustom_NoSuchThing", nullptr);
  AudioBank::FireCustomEvent("SfxCustom_NoSuchThing", nullptr);
  AudioBank::FireCustomEvent("", nullptr);
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Fired events are recorded even when nothing answers to them, including the empty name.
  EXPECT_EQ(AudioBank::fired().size(), 3u);
}

TEST_F(AudioTest, GroupsVaryWithinTheirRangeAndNeverRepeatAClipAtOnce) {
  std::set<std::string> seen;
  // All 200 are fired without a frame between them, so this event must have no minimum interval,
  // or most would be swallowed.
  for (int i = 0; i < 200; ++i) AudioBank::FireCustomEvent("SfxCustom_Tap", nullptr);
  ASSERT_EQ(played().size(), 200u);
  for (size_t i = 0; i < played().size(); ++i) {
    const auto& p = played()[i];
    seen.insert(p.clip);
    if (i > 0) {
      EXPECT_NE(p.clip, played()[i - 1].clip) << i;
    }
    // The group's volume 0.5 varies by a fifth either way, from 0.4 to 0.6, and its pitch from 0.9
    // to 1.1; the 1e-5 allows for float rounding.
    EXPECT_GE(p.volume, 0.5f * 0.8f - 1e-5f);
    EXPECT_LE(p.volume, 0.5f * 1.2f + 1e-5f);
    EXPECT_GE(p.pitch, 0.9f - 1e-5f);
    EXPECT_LE(p.pitch, 1.1f + 1e-5f);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AudioTest, MinimumIntervalKeepsBurstsToOneSound) {
  // No game time passes between these five, so only the first is heard; the 0.12 s wait below is
  // longer than the event's interval.
  for (int i = 0; i < 5; ++i) AudioBank::FireCustomEvent("SfxCustom_Bang", nullptr);
  EXPECT_EQ(played().size(), 1u);
  Seconds(0.12f);
  AudioBank::FireCustomEvent("SfxCustom_Bang", nullptr);
  EXPECT_EQ(played().size(), 2u);
}

TEST_F(AudioTest, PatternsCoverNamesWithoutAnEntryMostSpecificFirst) {
  struct Case {
    std::string name, clip;
  };
  // RoseRed begins like Rose and gets the same clip, Daisy gets another, and a name that stops
  // before the last underscore matches nothing. An empty clip marks a row that expects no event.
  const Case cases[] = {{"SfxCustom_TouchOpen_Daisy", "tone_b.wav"},
                        {"SfxCustom_TouchOpen_Rose", "tone_c.wav"},
                        {"SfxCustom_TouchOpen_RoseRed", "tone_c.wav"},
                        {"SfxCustom_TouchOpen", ""}};
  for (const Case& c : cases) {
    const engine::BankEvent* e = AudioBank::Resolve(c.name);
    if (c.clip.empty()) {
      EXPECT_EQ(e, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->group.clips.at(0), c.clip) << c.name;
  }
}

TEST_F(AudioTest, EventsDriveTheMusicPlaylist) {
  Object* o = world().CreateObject("Music");
  auto* list = o->AddComponent<MusicPlaylist>();
  list->clips = {"music_a.wav"};
  list->fadeSeconds = 0;
  Frames(1);
  // The list holds only music_a, so music_b is brought in by the event, and it must be playing at
  // once, without a frame.
  AudioBank::FireCustomEvent("SfxCustom_Celebration", o);
  EXPECT_EQ(list->currentClip(), "music_b.wav");
  EXPECT_TRUE(list->isPlaying());
  AudioBank::FireCustomEvent("SfxCustom_RandomFadeOut", o);
  Seconds(0.6f);
  EXPECT_FALSE(list->isPlaying());
  // Without the playlist object the actions do nothing.
  world().DestroyImmediate(o);
  AudioBank::FireCustomEvent("SfxCustom_RandomFadeOut", nullptr);
}

TEST_F(AudioTest, EventWithAMissingClipPlaysNothing) {
  AudioBank::FireCustomEvent("SfxCustom_Missing", nullptr);
  EXPECT_TRUE(played().empty());
}

TEST_F(AudioTest, BrokenBankGivesAClearErrorAndNoSounds) {
  LogCapture log;
  EXPECT_FALSE(AudioBank::LoadFromText("{ \"events\": { \"SfxCustom_Tap\": ", "bank.json"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("bank.json: not valid JSON"));
  // A failed load also drops the events held before, so the Tap event that other tests hear is
  // silent here.
  EXPECT_EQ(AudioBank::eventCount(), 0u);
  AudioBank::FireCustomEvent("SfxCustom_Tap", nullptr);
  EXPECT_TRUE(played().empty());

  EXPECT_FALSE(AudioBank::LoadFromText("[1, 2]", "bank.json"));
  EXPECT_TRUE(log.Contains("expected an object with \"events\""));
  // An empty event list is a valid bank, and loading it clears the errors of the failed loads
  // before it.
  EXPECT_TRUE(AudioBank::LoadFromText("{\"events\": {}}", "bank.json"));
  EXPECT_EQ(AudioBank::eventCount(), 0u);
  EXPECT_TRUE(AudioBank::loadErrors().empty());
}

// Events are fired after each cut as well, since a refused bank must leave a state that can still
// be used. Only the full text has its closing brace, so its load is the one checked for success.
TEST_F(AudioTest, EveryCutOfABankLoadsOrIsRefusedCleanly) {
  const std::string text = R"({"events": {"SfxCustom_Tap": {"clips": ["tone_a.wav"], "volume": 0.5},
    "SfxCustom_Fade": {"playlist": [{"target": "Music", "action": "fadeOut", "seconds": 2}]}}})";
  LogCapture log;
  for (size_t n = 0; n <= text.size(); ++n) {
    AudioBank::LoadFromText(text.substr(0, n), "bank.json");
    AudioBank::FireCustomEvent("SfxCustom_Tap", nullptr);
    AudioBank::FireCustomEvent("SfxCustom_Fade", nullptr);
  }
  EXPECT_TRUE(AudioBank::LoadFromText(text, "bank.json"));
  EXPECT_EQ(AudioBank::eventCount(), 2u);
}

TEST_F(AudioTest, BadEntriesAreLeftOutAndNamed) {
  const std::string text = R"({"events": {
    "Good": {"clips": ["tone_a.wav"]},
    "NotAnObject": 3,
    "Empty": {},
    "ClipsNotAList": {"clips": "tone_a.wav"},
    "LoudVolume": {"clips": ["tone_a.wav"], "volume": 3},
    "TextVolume": {"clips": ["tone_a.wav"], "volume": "loud"},
    "TwoStars_*_*": {"clips": ["tone_a.wav"]},
    "BadAction": {"playlist": {"target": "Music", "action": "explode"}},
    "NoTarget": {"playlist": {"action": "stop"}},
    "SwitchWithoutClips": {"playlist": {"target": "Music", "action": "switch"}}
  }})";
  LogCapture log;
  // Bad entries do not fail the load: the nine are left out with one error and one warning each,
  // and Good stays. A volume of 3 is refused here, whereas an emitter would clamp it.
  EXPECT_TRUE(AudioBank::LoadFromText(text, "bank.json"));
  EXPECT_EQ(AudioBank::eventCount(), 1u);
  EXPECT_EQ(AudioBank::loadErrors().size(), 9u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 9);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  for (const char* n : {"NotAnObject", "Empty", "ClipsNotAList", "LoudVolume", "TextVolume", "TwoStars_*_*",
                        "BadAction", "NoTarget", "SwitchWithoutClips"})
    EXPECT_TRUE(log.Contains(std::string("\"") + n + "\"")) << n;
  AudioBank::FireCustomEvent("Good", nullptr);
  EXPECT_EQ(played().size(), 1u);
}

class AudioWithoutBankTest : public AudioTest {
 protected:
  // The asset root is moved after the base set-up so that this one stands. The bank is looked for
  // when an event is fired, as the test catches the warning with a LogCapture made after SetUp.
  void SetUp() override {
    AudioTest::SetUp();
    engine::Assets::SetRoot(std::string(ZORAVEL_TEST_FIXTURES) + "/assets/scenes");  // no sounds/ here
  }
};

TEST_F(AudioWithoutBankTest, MissingBankWarnsOnceAndPlaysNothing) {
  LogCapture log;
  AudioBank::FireCustomEvent("SfxCustom_Tap", nullptr);
  AudioBank::FireCustomEvent("SfxCustom_Tap", nullptr);
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("sounds/bank.json not found"));
}

}  // namespace

namespace {

// The mixer path, on SDL's dummy driver: nothing is heard, but clips are rendered for the device,
// played on its channels, re-voiced and stopped exactly as in the window.
TEST_F(AudioTest, DeviceOutputOnTheDummyDriver) {
  // SDL reads this variable when its audio starts, so it has to be set before a device is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio::UseDeviceOutput();
  Object* o = world().CreateObject("o");
  auto* src = o->AddComponent<AudioSource>();
  src->PlayOneShot("tone_a.wav");
  if (!Audio::deviceOpen()) {
    // The choice of output is static and outlives the test, so it is put back before skipping, or
    // later tests would not run on the silent output.
    Audio::UseSilentOutput();
    GTEST_SKIP() << "SDL has no dummy sound driver here";
  }
  for (float pitch : {0.9f, 1.0f, 1.1f, 0.25f, 4.0f}) {
    src->pitch = pitch;
    src->PlayOneShot("tone_b.wav");
  }
  EXPECT_TRUE(src->isPlaying());
  // Only a lower bound, as short voices may be over by now: tone_b at pitch 4 lasts about 0.06 s,
  // but at 0.25 a full second.
  EXPECT_GE(Audio::playingCount(), 2);
  src->SetVolume(0.3f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  // One tone_a and five pitches of tone_b; stopping them takes nothing out of the log.
  EXPECT_EQ(played().size(), 6u);
  // More voices than channels: the extra ones are dropped, nothing breaks.
  for (int i = 0; i < 40; ++i) src->PlayOneShot("music_a.wav");
  EXPECT_LE(Audio::playingCount(), 32);
  // Closes the device before going back to the silent output, which other tests rely on when they
  // expect no open device.
  Audio::Shutdown();
  Audio::UseSilentOutput();
  EXPECT_FALSE(Audio::deviceOpen());
}

}  // namespace
