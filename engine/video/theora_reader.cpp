#include "engine/video/theora_reader.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// A clip larger than this is not a trailer: it is refused before anything is decoded.
constexpr size_t kMaxVideoFileBytes = 64u << 20;
constexpr size_t kFeedChunk = 4096;

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

struct TheoraReader::State {
  const std::string* bytes = nullptr;
  size_t fed = 0;
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  bool streamInit = false;
  int serial = -1;
  th_info info{};
  th_comment comment{};
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  // The first picture's packet, read while looking for the end of the headers.
  ogg_packet pending{};
  bool hasPending = false;
  std::string pendingData;
  bool ended = false;

  State() {
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~State() {
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (streamInit) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
  }

  // Hands the sync layer more of the file; false when it has all of it.
  bool Feed() {
    if (fed >= bytes->size()) return false;
    const size_t n = std::min(kFeedChunk, bytes->size() - fed);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (!buffer) return false;
    std::memcpy(buffer, bytes->data() + fed, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    fed += n;
    return true;
  }

  // The next page of the file; false at its end.
  bool NextPage(ogg_page& page) {
    for (;;) {
      const int r = ogg_sync_pageout(&sync, &page);
      if (r > 0) return true;
      if (r == 0 && !Feed()) return false;  // r < 0: skipped a damaged stretch, keep going
    }
  }

  // The next packet of the Theora stream; false at the end.
  bool NextPacket(ogg_packet& packet) {
    for (;;) {
      const int r = ogg_stream_packetout(&stream, &packet);
      if (r > 0) return true;
      if (r < 0) continue;  // a hole in the stream: take what follows
      ogg_page page;
      if (!NextPage(page)) return false;
      if (ogg_page_serialno(&page) == serial) ogg_stream_pagein(&stream, &page);
    }
  }

  bool ReadHeaders(std::string& error) {
    // The Theora stream is the one whose first packet is a Theora header; other streams (the
    // soundtrack) are passed over.
    ogg_page page;
    while (!streamInit) {
      if (!NextPage(page)) {
        error = "no Theora stream";
        return false;
      }
      if (!ogg_page_bos(&page)) continue;
      ogg_stream_state probe;
      ogg_stream_init(&probe, ogg_page_serialno(&page));
      ogg_stream_pagein(&probe, &page);
      ogg_packet packet;
      if (ogg_stream_packetout(&probe, &packet) > 0 && th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
        stream = probe;  // takes over the probe's buffers
        streamInit = true;
        serial = ogg_page_serialno(&page);
      } else {
        ogg_stream_clear(&probe);
      }
    }
    for (;;) {
      ogg_packet packet;
      if (!NextPacket(packet)) {
        error = "the Theora headers break off";
        return false;
      }
      const int r = th_decode_headerin(&info, &comment, &setup, &packet);
      if (r < 0) {
        error = "damaged Theora header";
        return false;
      }
      if (r == 0) {
        // The first picture: keep a copy, the sync layer may reuse its bytes.
        pendingData.assign(reinterpret_cast<const char*>(packet.packet), static_cast<size_t>(packet.bytes));
        pending = packet;
        pending.packet = reinterpret_cast<unsigned char*>(pendingData.data());
        hasPending = true;
        break;
      }
    }
    if (!ImageSizeAcceptable(info.pic_width, info.pic_height) || info.frame_width > kMaxImageSide ||
        info.frame_height > kMaxImageSide || info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height) {
      error = "unacceptable picture size";
      return false;
    }
    if (info.fps_numerator == 0 || info.fps_denominator == 0) {
      error = "no frame rate";
      return false;
    }
    decoder = th_decode_alloc(&info, setup);
    if (!decoder) {
      error = "the Theora decoder refused the headers";
      return false;
    }
    return true;
  }

  void Convert(Bitmap& out) const {
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(decoder, planes) != 0) return;
    const int w = static_cast<int>(info.pic_width), h = static_cast<int>(info.pic_height);
    if (out.width != w || out.height != h) out = Bitmap(w, h);
    // Chroma planes are halved across for 4:2:0 and 4:2:2, down for 4:2:0.
    const int xShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    for (int y = 0; y < h; ++y) {
      const int fy = static_cast<int>(info.pic_y) + y;
      const unsigned char* yRow = planes[0].data + static_cast<ptrdiff_t>(fy) * planes[0].stride;
      const unsigned char* uRow = planes[1].data + static_cast<ptrdiff_t>(fy >> yShift) * planes[1].stride;
      const unsigned char* vRow = planes[2].data + static_cast<ptrdiff_t>(fy >> yShift) * planes[2].stride;
      uint8_t* px = out.pixel(0, y);
      for (int x = 0; x < w; ++x, px += 4) {
        const int fx = static_cast<int>(info.pic_x) + x;
        // BT.601, studio range.
        const int c = 298 * (yRow[fx] - 16);
        const int d = uRow[fx >> xShift] - 128;
        const int e = vRow[fx >> xShift] - 128;
        px[0] = Clamp255((c + 409 * e + 128) >> 8);
        px[1] = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
        px[2] = Clamp255((c + 516 * d + 128) >> 8);
        px[3] = 255;
      }
    }
  }
};

TheoraReader::TheoraReader() = default;
TheoraReader::~TheoraReader() = default;

bool TheoraReader::Open(std::string bytes, std::string& error) {
  s_.reset();
  if (bytes.size() > kMaxVideoFileBytes) {
    error = "file too large for a clip";
    return false;
  }
  bytes_ = std::move(bytes);
  auto state = std::make_unique<State>();
  state->bytes = &bytes_;
  if (!state->ReadHeaders(error)) return false;
  s_ = std::move(state);
  return true;
}

bool TheoraReader::isOpen() const { return s_ != nullptr; }
int TheoraReader::width() const { return s_ ? static_cast<int>(s_->info.pic_width) : 0; }
int TheoraReader::height() const { return s_ ? static_cast<int>(s_->info.pic_height) : 0; }
double TheoraReader::framesPerSecond() const {
  if (!s_) return 0;
  const double fps = static_cast<double>(s_->info.fps_numerator) / static_cast<double>(s_->info.fps_denominator);
  return std::clamp(fps, 1.0, 120.0);
}
const std::string& TheoraReader::bytes() const { return bytes_; }

bool TheoraReader::NextFrame(Bitmap& out, bool convert) {
  if (!s_ || s_->ended) return false;
  for (;;) {
    ogg_packet packet;
    if (s_->hasPending) {
      packet = s_->pending;
      s_->hasPending = false;
    } else if (!s_->NextPacket(packet)) {
      s_->ended = true;
      return false;
    }
    if (packet.bytes <= 0) continue;
    ogg_int64_t granule = 0;
    const int r = th_decode_packetin(s_->decoder, &packet, &granule);
    if (r == 0 || r == TH_DUPFRAME) {
      if (convert) s_->Convert(out);
      return true;
    }
    // A damaged packet: skip it, the next key frame puts the picture right.
  }
}

bool TheoraReader::Rewind() {
  if (!s_) return false;
  std::string error;
  auto state = std::make_unique<State>();
  state->bytes = &bytes_;
  if (!state->ReadHeaders(error)) return false;
  s_ = std::move(state);
  return true;
}

}  // namespace engine
