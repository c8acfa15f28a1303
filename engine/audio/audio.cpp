/*
 * Plays clips as numbered voices, either on SDL_mixer channels or on a silent output that only
 * measures time. The state shared by the static methods sits in one object behind S(), without a
 * lock, so calls belong on one thread. Play settles the output on first use, fetches or renders
 * the clip for the requested pitch, starts a channel and records voice and log entry. A voice that
 * ends by itself stays in the map until Tick removes it, so queries check whether it is still
 * alive instead of trusting its presence.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

float ClampVolume(float v) {
  // Comparisons with NaN are false, so the negated test catches it; `v <= 0` would let it through.
  if (!(v > 0)) return 0;  // NaN too
  return v > 1 ? 1 : v;
}

namespace {

constexpr int kDeviceRate = 44100;
constexpr size_t kDeviceChannels = 2;
constexpr int kMixChannels = 32;

float ClampPitch(float p) {
  // NaN ends up at the lower bound as well. The bound is above zero because pitch is a divisor for
  // lengths and resampling steps.
  if (!(p > 0.25f)) return 0.25f;
  return p > 4 ? 4 : p;
}

// A clip rendered for the device at one pitch: the device's rate, stereo, 16 bits.
struct DeviceChunk {
  // Backs the chunk when it was made by Mix_QuickLoad_RAW, which keeps a pointer instead of
  // copying, so the samples must live as long as the chunk. Moving the struct keeps the heap
  // buffer and thus the pointer. Stays empty when SDL_mixer's own decoded chunk is used.
  std::vector<int16_t> pcm;
  Mix_Chunk* chunk = nullptr;
};

struct Voice {
  int channel = -1;  // on the device; -1 on the silent output
  double end = 0;    // game time when a silent voice ends
  bool loop = false;
  float volume = 0;
};

enum class Output { Unopened, Device, Silent };

struct State {
  Output output = Output::Unopened;
  bool silentRequested = false;
  VoiceId nextId = 1;
  std::unordered_map<VoiceId, Voice> voices;
  uint64_t forgotten = 0;  // voices that ended or were stopped, ever
  // The voice last started on each channel, 0 for none. SDL_mixer reuses a channel once its sound
  // ends, while the old voice may still await Tick; comparing ids keeps that old voice from
  // touching the new sound.
  VoiceId channelVoice[kMixChannels] = {};
  // Pitches that round to the same hundredth share a rendering: 1.004 and 1 both use key 100.
  std::map<std::pair<std::string, int>, DeviceChunk> chunks;  // (clip, pitch in hundredths)
  std::vector<PlayedSound> log;
};
State& S() {
  static State s;
  return s;
}

void OpenOutput() {
  State& s = S();
  // The choice is made once: after a failed opening the output stays silent, and later sounds
  // don't try the device again until UseDeviceOutput resets it.
  if (s.output != Output::Unopened) return;
  if (s.silentRequested) {
    s.output = Output::Silent;
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info("no sound device (", SDL_GetError(), "); playing silently");
    s.output = Output::Silent;
    return;
  }
  // No format changes allowed: SDL converts our stereo 16-bit 44.1 kHz to whatever the device wants.
  if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, static_cast<int>(kDeviceChannels), 1024, nullptr, 0) != 0) {
    Log::Info("no sound device (", Mix_GetError(), "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.output = Output::Silent;
    return;
  }
  Mix_AllocateChannels(kMixChannels);
  s.output = Output::Device;
}

// Returns the cached rendering or makes one. A failure gives nullptr and is not cached, so the
// next play tries again.
Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
  State& s = S();
  const int cents = static_cast<int>(std::lround(pitch * 100));
  auto key = std::make_pair(clip.name, cents);
  auto it = s.chunks.find(key);
  if (it != s.chunks.end()) return it->second.chunk;
  DeviceChunk dc;
  if (!clip.encoded.empty()) {
    // Ogg Vorbis: the device decodes it to its own rate and channels.
    Mix_Chunk* decoded = Mix_LoadWAV_RW(
        SDL_RWFromConstMem(clip.encoded.data(), static_cast<int>(clip.encoded.size())), 1);
    if (!decoded) {
      Log::Warn("sound clip \"", clip.name, "\": ", Mix_GetError());
      return nullptr;
    }
    if (cents != 100) {
      // Another pitch: resampled from the decoded frames, each channel on its own.
      const auto* src = reinterpret_cast<const int16_t*>(decoded->abuf);
      const size_t in = decoded->alen / (sizeof(int16_t) * kDeviceChannels);
      const double step = cents / 100.0;
      // Counts the steps that fit up to the last source frame: 5 frames at step 1.5 give 4 / 1.5 =
      // 2.67, so 3 frames, read at 0, 1.5 and 3. The zero check keeps the unsigned `in - 1` from
      // wrapping.
      const size_t frames = in == 0 ? 0 : static_cast<size_t>(static_cast<double>(in - 1) / step) + 1;
      dc.pcm.resize(frames * kDeviceChannels);
      for (size_t i = 0; i < frames; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t a = static_cast<size_t>(at);
        // The last frame has no successor and is blended with itself.
        const size_t b = a + 1 < in ? a + 1 : a;
        const double f = at - static_cast<double>(a);
        for (size_t c = 0; c < kDeviceChannels; ++c)
          dc.pcm[i * kDeviceChannels + c] = static_cast<int16_t>(
              std::lround(src[a * kDeviceChannels + c] * (1 - f) + src[b * kDeviceChannels + c] * f));
      }
      // Only now, as src points into the decoded buffer.
      Mix_FreeChunk(decoded);
      if (dc.pcm.empty()) dc.pcm.assign(kDeviceChannels, 0);
      dc.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(dc.pcm.data()),
                                   static_cast<Uint32>(dc.pcm.size() * sizeof(int16_t)));
    } else {
      dc.chunk = decoded;
    }
    if (!dc.chunk) return nullptr;
    Mix_Chunk* chunk = dc.chunk;
    s.chunks.emplace(key, std::move(dc));
    return chunk;
  }
  // Source samples per device frame: a 22050 Hz clip at pitch 1 gives 0.5, so 3 samples become 5
  // frames, with every second one interpolated.
  const double step = static_cast<double>(clip.sampleRate) * (cents / 100.0) / kDeviceRate;
  const size_t in = clip.samples.size();
  const size_t frames = in == 0 ? 0 : static_cast<size_t>(static_cast<double>(in - 1) / step) + 1;
  dc.pcm.resize(frames * kDeviceChannels);
  for (size_t i = 0; i < frames; ++i) {
    const double at = static_cast<double>(i) * step;
    const size_t a = static_cast<size_t>(at);
    const size_t b = a + 1 < in ? a + 1 : a;
    const double f = at - static_cast<double>(a);
    const auto v = static_cast<int16_t>(std::lround(clip.samples[a] * (1 - f) + clip.samples[b] * f));
    for (size_t c = 0; c < kDeviceChannels; ++c) dc.pcm[i * kDeviceChannels + c] = v;
  }
  // An empty clip becomes one silent frame, giving the chunk a real buffer.
  if (dc.pcm.empty()) dc.pcm.assign(kDeviceChannels, 0);
  dc.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(dc.pcm.data()),
                               static_cast<Uint32>(dc.pcm.size() * sizeof(int16_t)));
  if (!dc.chunk) return nullptr;
  Mix_Chunk* chunk = dc.chunk;
  s.chunks.emplace(key, std::move(dc));
  return chunk;
}

bool VoiceAlive(VoiceId id, const Voice& v) {
  // A device voice lives while it still owns its channel and the channel plays; a silent one is
  // judged by game time alone, and a looping one lasts until stopped.
  if (v.channel >= 0) return S().channelVoice[v.channel] == id && Mix_Playing(v.channel);
  return v.loop || Time::time < v.end;
}

void AddToLog(PlayedSound p) {
  auto& log = S().log;
  // Dropping a quarter at once (1024 of 4096) avoids shifting the whole vector for each new entry
  // once the log is full.
  if (log.size() >= Audio::kLogCapacity) log.erase(log.begin(), log.begin() + Audio::kLogCapacity / 4);
  log.push_back(std::move(p));
}

}  // namespace

void Audio::UseSilentOutput() {
  State& s = S();
  s.silentRequested = true;
  // A device that is already open stays in use; the request then counts from Shutdown on.
  if (s.output == Output::Unopened) s.output = Output::Silent;
}

void Audio::UseDeviceOutput() {
  State& s = S();
  s.silentRequested = false;
  if (s.output == Output::Silent) {
    // Silent voices have no channel to carry over to a device, so they end here.
    StopAll();
    s.output = Output::Unopened;
  }
}

bool Audio::deviceOpen() { return S().output == Output::Device; }

VoiceId Audio::Play(const ClipPtr& clip, float volume, float pitch, bool loop, const std::string& event,
                    const std::string& origin) {
  if (!clip) return 0;
  OpenOutput();
  State& s = S();
  volume = ClampVolume(volume);
  pitch = ClampPitch(pitch);
  Voice v;
  v.loop = loop;
  v.volume = volume;
  if (s.output == Output::Device) {
    Mix_Chunk* chunk = ChunkFor(*clip, pitch);
    if (!chunk) return 0;
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kMixChannels) return 0;  // every channel busy: this sound is dropped
    // Volume belongs to the channel and outlasts a sound, so it is set for each new voice; 0.5
    // becomes 64 of 128.
    Mix_Volume(ch, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    v.channel = ch;
  } else {
    // A 2 s clip at pitch 2 ends after 1 s. Looping voices ignore this time.
    v.end = Time::time + static_cast<double>(clip->length() / pitch);
  }
  const VoiceId id = s.nextId++;
  if (v.channel >= 0) s.channelVoice[v.channel] = id;
  s.voices.emplace(id, v);
  AddToLog({event, clip->name, origin, volume, pitch, Time::time});
  return id;
}

void Audio::SetVolume(VoiceId id, float volume) {
  auto it = S().voices.find(id);
  if (it == S().voices.end()) return;
  it->second.volume = ClampVolume(volume);
  // The channel may already play a newer voice, whose volume must not change.
  if (it->second.channel < 0 || S().channelVoice[it->second.channel] != id) return;
  Mix_Volume(it->second.channel, static_cast<int>(std::lround(ClampVolume(volume) * MIX_MAX_VOLUME)));
}

float Audio::VolumeOf(VoiceId id) {
  auto it = S().voices.find(id);
  return it != S().voices.end() && VoiceAlive(id, it->second) ? it->second.volume : 0.0f;
}

void Audio::Stop(VoiceId id) {
  State& s = S();
  auto it = s.voices.find(id);
  if (it == s.voices.end()) return;
  const int ch = it->second.channel;
  // Halts the channel only while this voice owns it; otherwise a newer sound would be cut off.
  if (ch >= 0 && s.channelVoice[ch] == id) {
    Mix_HaltChannel(ch);
    s.channelVoice[ch] = 0;
  }
  s.voices.erase(it);
  ++s.forgotten;
}

bool Audio::IsPlaying(VoiceId id) {
  auto it = S().voices.find(id);
  return it != S().voices.end() && VoiceAlive(id, it->second);
}

void Audio::StopAll() {
  State& s = S();
  if (s.output == Output::Device) Mix_HaltChannel(-1);
  for (auto& c : s.channelVoice) c = 0;
  s.forgotten += s.voices.size();
  s.voices.clear();
}

int Audio::playingCount() {
  int n = 0;
  // Counts living voices, not map entries, since ended ones remain until Tick.
  for (auto& [id, v] : S().voices) n += VoiceAlive(id, v);
  return n;
}

const std::vector<PlayedSound>& Audio::played() { return S().log; }
void Audio::ClearPlayed() { S().log.clear(); }

void Audio::Tick() {
  State& s = S();
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if (VoiceAlive(it->first, it->second)) {
      ++it;
    } else {
      it = s.voices.erase(it);
      ++s.forgotten;
    }
  }
}

uint64_t Audio::forgottenCount() { return S().forgotten; }

void Audio::Reset() {
  // Playback must stop before the chunks and their samples are freed below. Voice ids go on
  // counting, so an id kept from before can't match a new voice.
  StopAll();
  ClearPlayed();
  AudioClips::Clear();
  // Rendered chunks follow the clips; none is playing any more.
  for (auto& [key, dc] : S().chunks) Mix_FreeChunk(dc.chunk);
  S().chunks.clear();
}

void Audio::Shutdown() {
  State& s = S();
  if (s.output == Output::Device) {
    Mix_HaltChannel(-1);
    // The chunks are freed while the mixer is still open. They exist only with a device, as the
    // silent path never renders any.
    for (auto& [key, dc] : s.chunks) Mix_FreeChunk(dc.chunk);
    s.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.voices.clear();
  for (auto& c : s.channelVoice) c = 0;
  // Leaves the output ready for reuse: a later Play may open the device again unless silence was
  // requested.
  s.output = s.silentRequested ? Output::Silent : Output::Unopened;
}

}  // namespace engine
