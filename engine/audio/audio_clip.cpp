/*
 * Turns sound files into clips the audio code can play, and remembers the outcome for each name.
 * AudioClips::Load reads the file and looks at its first four bytes: "OggS" goes to ReadOggVorbis,
 * which keeps the bytes encoded, and anything else to DecodeWav, which unpacks it to mono samples.
 * Both readers check sizes against the data present before reading, and report a reason when they
 * refuse. Successes and failures are held in one shared Cache until Clear.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Reads little-endian byte by byte, so neither the alignment of `p` nor the byte order of the
// machine matters: 44 AC 00 00 (hex) gives 44100. The caller must have checked that four bytes are
// there.
uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t U16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// A name ends up in one of the two sets at most; a failed one is not tried again until Clear, even
// if the file turns up meanwhile.
struct Cache {
  std::unordered_map<std::string, ClipPtr> clips;
  std::unordered_set<std::string> failed;  // reported once, then quietly nothing
};
Cache& C() {
  static Cache c;
  return c;
}

// Clips longer than this are refused: a broken header must not make us allocate gigabytes.
constexpr size_t kMaxFrames = 96000u * 60u * 10u;

}  // namespace

// Walks the chunks in file order, skipping those it does not know, and returns at the first "data"
// chunk. The format chunk must come before it, since the samples cannot be split into frames
// without it.
bool DecodeWav(std::string_view bytes, AudioClip& out, std::string& error) {
  const char* d = bytes.data();
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return error = "not a RIFF WAVE file", false;
  size_t pos = 12;
  bool haveFormat = false;
  int channels = 0, bits = 0, rate = 0;
  while (pos + 8 <= n) {
    const char* id = d + pos;
    // The size is the file's own claim. The loop condition keeps body within n, so comparing with
    // n - body cannot wrap, as body + size could where size_t has 32 bits.
    const size_t size = U32(d + pos + 4);
    const size_t body = pos + 8;
    if (size > n - body) {
      // A data chunk cut short is common in hand-made files: take what is there.
      if (std::memcmp(id, "data", 4) != 0) return error = "chunk runs past the end of the file", false;
    }
    // The bytes really present: a data chunk claiming 1000 bytes with 600 left gives 600, which is
    // 150 frames of 16-bit stereo.
    const size_t avail = size > n - body ? n - body : size;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // The fields read below end at byte 16 of the chunk; a longer format chunk is fine and its
      // rest is skipped.
      if (avail < 16) return error = "format chunk too short", false;
      const uint16_t format = U16(d + body);
      channels = U16(d + body + 2);
      rate = static_cast<int>(U32(d + body + 4));
      bits = U16(d + body + 14);
      if (format != 1) return error = "only uncompressed PCM is supported", false;
      if (channels != 1 && channels != 2) return error = "only mono or stereo is supported", false;
      if (bits != 8 && bits != 16) return error = "only 8 or 16 bit samples are supported", false;
      if (rate < 8000 || rate > 96000) return error = "sample rate out of range", false;
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFormat) return error = "data before the format chunk", false;
      // Cannot be zero, because haveFormat is set only once channels and bits have passed their
      // checks. The division below drops an incomplete last frame.
      const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      const size_t frames = avail / frameBytes;
      if (frames > kMaxFrames) return error = "clip too long", false;
      out.sampleRate = rate;
      out.samples.resize(frames);
      const char* s = d + body;
      for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
          const char* p = s + i * frameBytes + static_cast<size_t>(c) * static_cast<size_t>(bits / 8);
          // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes
          // -32768, 128 becomes 0 and 255 becomes 32512.
          sum += bits == 16 ? static_cast<int16_t>(U16(p)) : (static_cast<int>(static_cast<unsigned char>(*p)) - 128) * 256;
        }
        // Stereo is averaged. The sum is held in an int, so two samples of 32767 add up to 65534
        // and come back as 32767 without overflow.
        out.samples[i] = static_cast<int16_t>(sum / channels);
      }
      return true;
    }
    // Chunks are padded to an even size.
    const size_t next = body + size + (size & 1u);
    if (next <= pos) break;
    pos = next;
  }
  return error = haveFormat ? "no data chunk" : "no format chunk", false;
}

// Decodes no audio: the first page gives channels and rate, the last page the length.
bool ReadOggVorbis(std::string_view bytes, AudioClip& out, std::string& error) {
  const char* d = bytes.data();
  const size_t n = bytes.size();
  if (n < 28 || std::memcmp(d, "OggS", 4) != 0) return error = "not an Ogg file", false;
  const size_t segments = static_cast<unsigned char>(d[26]);
  // A page header has 27 bytes, the last of which counts the entries of the segment table after
  // it. With one segment the packet starts at byte 28 and the rate is at bytes 40 to 43.
  const size_t packet = 27 + segments;
  // The identification header: 1, "vorbis", version, channels, rate.
  if (packet + 16 > n || d[packet] != 1 || std::memcmp(d + packet + 1, "vorbis", 6) != 0)
    return error = "not an Ogg Vorbis stream", false;
  const int channels = static_cast<unsigned char>(d[packet + 11]);
  const uint32_t rate = U32(d + packet + 12);
  if (channels != 1 && channels != 2) return error = "only mono or stereo is supported", false;
  if (rate < 8000 || rate > 96000) return error = "sample rate out of range", false;
  // The length: the granule position (frames so far) of the last page.
  uint64_t frames = 0;
  bool found = false;
  // Searches backwards, so the first match is the last page. It starts where a whole 27-byte
  // header still fits; n is at least 28, so the start cannot wrap. `at` is unsigned, hence the
  // break at 0 before it is decremented.
  for (size_t at = n - 27; !found; --at) {
    if (std::memcmp(d + at, "OggS", 4) == 0) {
      frames = static_cast<uint64_t>(U32(d + at + 6)) | (static_cast<uint64_t>(U32(d + at + 10)) << 32);
      found = true;
    }
    if (at == 0) break;
  }
  // All ones is Ogg's mark for a page on which no packet ends, so it is no length.
  if (!found || frames == 0 || frames == ~uint64_t{0}) return error = "no length in the stream", false;
  if (frames > kMaxFrames) return error = "clip too long", false;
  out.sampleRate = static_cast<int>(rate);
  out.channels = channels;
  out.encodedFrames = static_cast<size_t>(frames);
  // Samples stay empty and encoded is filled: length() tells the two kinds of clip apart by
  // whether encoded is empty.
  out.samples.clear();
  out.encoded.assign(d, n);
  return true;
}

ClipPtr AudioClips::Load(const std::string& name) {
  Cache& c = C();
  if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
  // An empty name is quietly nothing, without a log line, so an unset clip field causes no
  // warning.
  if (name.empty() || c.failed.count(name)) return nullptr;
  auto fail = [&](const std::string& why) -> ClipPtr {
    Log::Warn("sound clip \"", name, "\": ", why, "; it plays nothing");
    c.failed.insert(name);
    return nullptr;
  };
  const auto path = Assets::Path("sounds/" + name);
  if (path.empty()) return fail("not a path below sounds/");
  if (!Assets::Exists(path)) return fail("file not found");
  auto bytes = Assets::ReadText(path);
  if (!bytes) return fail("cannot be read");
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  std::string error;
  const bool ogg = bytes->size() >= 4 && bytes->compare(0, 4, "OggS") == 0;
  if (!(ogg ? ReadOggVorbis(*bytes, *clip, error) : DecodeWav(*bytes, *clip, error))) return fail(error);
  // Only a fully read clip is cached. The cache and the callers share it as const, so nobody may
  // change it afterwards.
  c.clips.emplace(name, clip);
  return clip;
}

// Also forgets the failures, so those names are tried again. Clips still held elsewhere live on
// through their shared pointers.
void AudioClips::Clear() { C() = Cache{}; }
size_t AudioClips::cachedCount() { return C().clips.size(); }

}  // namespace engine
