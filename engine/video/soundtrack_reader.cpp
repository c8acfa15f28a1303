/*
 * Decodes an Ogg file held in memory into 16-bit mono samples. Bytes go to the sync layer in small
 * chunks, which yields pages; pages of the chosen stream yield packets, and after three header
 * packets the rest are decoded as sound. The result is either a clip with at least one sample or
 * nullptr with error set.
 */
#include "engine/video/soundtrack_reader.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// Owns the libogg and libvorbis state, so every early return frees it. The two flags record which
// parts were set up later than the constructor.
struct VorbisState {
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  bool streamInit = false;
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  bool dspInit = false;

  VorbisState() {
    ogg_sync_init(&sync);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~VorbisState() {
    // The decoder state refers to info, so it is cleared first.
    if (dspInit) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (streamInit) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
  }
};

}  // namespace

ClipPtr ReadSoundtrack(const std::string& bytes, const std::string& name, std::string& error) {
  auto v = std::make_unique<VorbisState>();
  size_t fed = 0;
  // Feeds up to 4096 bytes whenever the sync layer needs more, and returns false once the file is
  // used up. A negative result means bytes were skipped to regain sync, so it simply asks again.
  auto nextPage = [&](ogg_page& page) {
    for (;;) {
      const int r = ogg_sync_pageout(&v->sync, &page);
      if (r > 0) return true;
      if (r < 0) continue;
      if (fed >= bytes.size()) return false;
      const size_t n = std::min<size_t>(4096, bytes.size() - fed);
      char* buffer = ogg_sync_buffer(&v->sync, static_cast<long>(n));
      if (!buffer) return false;
      std::memcpy(buffer, bytes.data() + fed, n);
      ogg_sync_wrote(&v->sync, static_cast<long>(n));
      fed += n;
    }
  };
  int serial = -1;
  int headers = 0;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  size_t maxSamples = 0;
  ogg_page page;
  while (nextPage(page)) {
    if (!v->streamInit) {
      if (!ogg_page_bos(&page)) continue;
      // Each stream's opening page is tried in a temporary stream state, because only its first
      // packet tells whether it is Vorbis.
      ogg_stream_state probe;
      ogg_stream_init(&probe, ogg_page_serialno(&page));
      ogg_stream_pagein(&probe, &page);
      ogg_packet packet;
      if (ogg_stream_packetout(&probe, &packet) > 0 &&
          vorbis_synthesis_headerin(&v->info, &v->comment, &packet) == 0) {
        // The struct copy takes over the probe's buffers, so the probe is cleared only in the
        // other branch.
        v->stream = probe;
        v->streamInit = true;
        serial = ogg_page_serialno(&page);
        headers = 1;
      } else {
        ogg_stream_clear(&probe);
      }
      continue;
    }
    if (ogg_page_serialno(&page) != serial) continue;
    ogg_stream_pagein(&v->stream, &page);
    ogg_packet packet;
    int r;
    while ((r = ogg_stream_packetout(&v->stream, &packet)) != 0) {
      // A gap in the stream is reported once, and the packets after it are still read.
      if (r < 0) continue;
      if (headers < 3) {
        if (vorbis_synthesis_headerin(&v->info, &v->comment, &packet) != 0) {
          error = "damaged Vorbis header";
          return nullptr;
        }
        if (++headers == 3) {
          // Checked before the decoder is set up; at least one channel also keeps the mixing below
          // from dividing by zero.
          if (v->info.rate < 8000 || v->info.rate > 96000 || v->info.channels < 1 || v->info.channels > 8) {
            error = "unplayable sound format";
            return nullptr;
          }
          if (vorbis_synthesis_init(&v->dsp, &v->info) != 0) {
            error = "the Vorbis decoder refused the headers";
            return nullptr;
          }
          vorbis_block_init(&v->dsp, &v->block);
          v->dspInit = true;
          clip->sampleRate = static_cast<int>(v->info.rate);
          maxSamples = static_cast<size_t>(kMaxSoundtrackSeconds * static_cast<double>(v->info.rate));
        }
        continue;
      }
      if (vorbis_synthesis(&v->block, &packet) != 0) continue;
      vorbis_synthesis_blockin(&v->dsp, &v->block);
      float** pcm = nullptr;
      int frames;
      while ((frames = vorbis_synthesis_pcmout(&v->dsp, &pcm)) > 0) {
        const int channels = v->info.channels;
        // Beyond the limit, 5,760,000 samples at 48000 Hz, decoding continues but nothing more is
        // stored.
        for (int i = 0; i < frames && clip->samples.size() < maxSamples; ++i) {
          float sum = 0;
          for (int c = 0; c < channels; ++c) sum += pcm[c][i];
          // Channels are averaged, and clamped because decoded Vorbis can overshoot 1. Stereo 0.5
          // and 0.25 give 0.375, stored as 12288.
          const float m = std::clamp(sum / static_cast<float>(channels), -1.0f, 1.0f);
          clip->samples.push_back(static_cast<int16_t>(std::lround(m * 32767.0f)));
        }
        // Marks the frames as consumed; otherwise the decoder would offer the same ones again and
        // the loop would not end.
        vorbis_synthesis_read(&v->dsp, frames);
      }
    }
  }
  if (!v->streamInit) {
    error = "no sound";
    return nullptr;
  }
  // The stream was found, but the file ended before its third header.
  if (!v->dspInit) {
    error = "the Vorbis headers break off";
    return nullptr;
  }
  if (clip->samples.empty()) {
    error = "no sound";
    return nullptr;
  }
  return clip;
}

}  // namespace engine
