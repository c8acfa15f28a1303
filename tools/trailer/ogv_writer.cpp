/*
 * Encodes pictures with Theora and sound with Vorbis, collects the finished Ogg pages of both
 * streams in memory, and writes them in time order at the end. The constructor sets up the video
 * encoder and its header pages, AddFrame converts and queues pictures, SetSoundtrack encodes the
 * whole sound, and Finish encodes the last picture, sorts and saves. Video always runs one frame
 * behind, because the encoder must be told which frame is the last. Once ok_ is false, these calls
 * do nothing more and Finish returns false.
 */
#include "trailer/ogv_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace trailer {

namespace {

// One finished Ogg page with its place in the file. Header pages use the made-up times -2 and -1,
// so that sorting puts each stream's identification header ahead of the other headers.
struct Page {
  double time;
  int order;  // headers first, then by time; ties keep their order
  std::string bytes;
};

// Copies the page, since libogg's header and body pointers refer to memory the stream reuses on
// later calls.
std::string Bytes(const ogg_page& p) {
  std::string s(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
  s.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
  return s;
}

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

struct OgvWriter::Impl {
  OgvSettings set;
  th_info info{};
  th_enc_ctx* enc = nullptr;
  ogg_stream_state video{}, audio{};
  std::vector<Page> headers, pages;
  // The coded size, a multiple of 16 as Theora needs; it is also the row length of the y plane,
  // while u and v use half of it.
  int frameWidth = 0, frameHeight = 0;
  std::vector<uint8_t> y, u, v;
  // True while y, u and v hold a picture that hasn't been encoded yet.
  bool pendingFrame = false;
  int order = 0;

  // Without flush, only pages that have filled up are taken, and the rest waits in the stream.
  // With flush, everything left comes out, even as a short page.
  void VideoPages(bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&video, &page) : ogg_stream_pageout(&video, &page)) {
      const double t = th_granule_time(enc, ogg_page_granulepos(&page));
      pages.push_back({t, order++, Bytes(page)});
    }
  }

  // Hands the planes to the encoder and moves the packets it gives into the video stream. With
  // last set, the final packet is marked as the end of the stream, so no frame may follow.
  bool EncodeFrame(bool last) {
    th_ycbcr_buffer buf;
    buf[0] = {frameWidth, frameHeight, frameWidth, y.data()};
    buf[1] = {frameWidth / 2, frameHeight / 2, frameWidth / 2, u.data()};
    buf[2] = {frameWidth / 2, frameHeight / 2, frameWidth / 2, v.data()};
    if (th_encode_ycbcr_in(enc, buf) != 0) return false;
    ogg_packet packet;
    while (th_encode_packetout(enc, last ? 1 : 0, &packet) > 0) ogg_stream_packetin(&video, &packet);
    VideoPages(last);
    return true;
  }
};

OgvWriter::OgvWriter(const OgvSettings& settings) : impl_(new Impl) {
  Impl& m = *impl_;
  m.set = settings;
  // Rounds up to the next multiple of 16: a height of 270 becomes 272, while a width of 480 stays.
  // The pic_ fields below tell players to show only the real picture.
  m.frameWidth = (settings.width + 15) & ~15;
  m.frameHeight = (settings.height + 15) & ~15;
  th_info_init(&m.info);
  m.info.frame_width = static_cast<ogg_uint32_t>(m.frameWidth);
  m.info.frame_height = static_cast<ogg_uint32_t>(m.frameHeight);
  m.info.pic_width = static_cast<ogg_uint32_t>(settings.width);
  m.info.pic_height = static_cast<ogg_uint32_t>(settings.height);
  m.info.pic_x = 0;
  m.info.pic_y = 0;
  m.info.fps_numerator = static_cast<ogg_uint32_t>(settings.fps);
  m.info.fps_denominator = 1;
  m.info.aspect_numerator = 1;
  m.info.aspect_denominator = 1;
  m.info.colorspace = TH_CS_UNSPECIFIED;
  m.info.pixel_fmt = TH_PF_420;
  // With no target bitrate the encoder works at constant quality, using the value below.
  m.info.target_bitrate = 0;
  m.info.quality = settings.videoQuality;
  // The low 6 bits of a granule position count the frames since the last keyframe, so 0 to 63 fit.
  m.info.keyframe_granule_shift = 6;
  m.enc = th_encode_alloc(&m.info);
  if (!m.enc) return;
  // Black in video-range YCbCr. AddFrame writes only inside the picture, so the padding rows and
  // columns keep these values.
  m.y.assign(static_cast<size_t>(m.frameWidth) * m.frameHeight, 16);
  m.u.assign(static_cast<size_t>(m.frameWidth / 2) * (m.frameHeight / 2), 128);
  m.v = m.u;
  // The two serial numbers must differ, because they are how a player tells the streams in one
  // file apart.
  ogg_stream_init(&m.video, 0x5a0f);
  ogg_stream_init(&m.audio, 0x5a0a);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  bool first = true;
  while (th_encode_flushheader(m.enc, &comment, &packet) > 0) {
    ogg_stream_packetin(&m.video, &packet);
    if (first) {  // the identification header alone on the first page
      ogg_page page;
      while (ogg_stream_flush(&m.video, &page)) m.headers.push_back({-2, m.order++, Bytes(page)});
      first = false;
    }
  }
  th_comment_clear(&comment);
  // The comment and setup headers on pages of their own, before any picture.
  ogg_page page;
  while (ogg_stream_flush(&m.video, &page)) m.headers.push_back({-1, m.order++, Bytes(page)});
  ok_ = true;
}

OgvWriter::~OgvWriter() {
  if (impl_->enc) th_encode_free(impl_->enc);
  th_info_clear(&impl_->info);
  ogg_stream_clear(&impl_->video);
  ogg_stream_clear(&impl_->audio);
  delete impl_;
}

void OgvWriter::AddFrame(const engine::Bitmap& frame) {
  Impl& m = *impl_;
  if (!ok_) return;
  // The frame before is encoded only now, so the last one can be marked as the stream's end.
  if (m.pendingFrame && !m.EncodeFrame(false)) ok_ = false;
  // A larger frame is cropped to the set size; a smaller one leaves the previous picture showing
  // at the right and bottom.
  const int w = std::min(frame.width, m.set.width), h = std::min(frame.height, m.set.height);
  for (int yy = 0; yy < h; ++yy)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = frame.pixel(x, yy);
      const int r = p[0], g = p[1], b = p[2];
      // Integer RGB to video-range luma, with weights in 256ths: white gives (220 * 255 + 128) >>
      // 8 = 219, plus 16 is 235, and black gives 16.
      m.y[static_cast<size_t>(yy) * m.frameWidth + x] = Clamp255(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
  for (int yy = 0; yy + 1 < h + 1 && yy < h; yy += 2)
    for (int x = 0; x < w; x += 2) {
      // Each chroma sample averages a 2x2 block. At an odd right or bottom edge only the pixels
      // that exist are counted, and n is at least 1 because the block's first pixel is always
      // inside.
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          if (yy + dy >= h || x + dx >= w) continue;
          const uint8_t* p = frame.pixel(x + dx, yy + dy);
          r += p[0], g += p[1], b += p[2], ++n;
        }
      r /= n, g /= n, b /= n;
      const size_t i = static_cast<size_t>(yy / 2) * (m.frameWidth / 2) + x / 2;
      // Greys have weights that cancel out and land on 128; pure blue gives 112 + 128 = 240 in u.
      m.u[i] = Clamp255(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      m.v[i] = Clamp255(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  m.pendingFrame = true;
}

void OgvWriter::SetSoundtrack(const std::vector<float>& samples) {
  Impl& m = *impl_;
  if (!ok_) return;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, m.set.audioRate, m.set.audioQuality) != 0) {
    vorbis_info_clear(&vi);
    ok_ = false;
    return;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_packet id, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
  ogg_page page;
  // The identification header gets a page to itself. The other two are flushed as well, so that
  // sound data starts on a fresh page.
  ogg_stream_packetin(&m.audio, &id);
  while (ogg_stream_flush(&m.audio, &page)) m.headers.push_back({-2, m.order++, Bytes(page)});
  ogg_stream_packetin(&m.audio, &comment);
  ogg_stream_packetin(&m.audio, &code);
  std::vector<Page> rest;
  while (ogg_stream_flush(&m.audio, &page)) rest.push_back({-1, m.order++, Bytes(page)});
  // Takes each block the encoder has completed, turns it into packets and keeps the pages that
  // fill up. It must run after every write to the analysis buffer.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&m.audio, &packet);
        while (ogg_stream_pageout(&m.audio, &page))
          m.pages.push_back({static_cast<double>(ogg_page_granulepos(&page)) / m.set.audioRate, m.order++, Bytes(page)});
      }
    }
  };
  // Feeds the sound in small pieces: 2500 samples go in as 1024, 1024 and 452.
  for (size_t at = 0; at < samples.size(); at += 1024) {
    const size_t n = std::min<size_t>(1024, samples.size() - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    std::memcpy(buffer[0], samples.data() + at, n * sizeof(float));
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Writing zero samples tells Vorbis the sound is over, so the following drain gets the remaining
  // blocks and the end mark.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&m.audio, &page))
    m.pages.push_back({static_cast<double>(ogg_page_granulepos(&page)) / m.set.audioRate, m.order++, Bytes(page)});
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // The second and third headers of both streams follow the first pages of both.
  m.headers.insert(m.headers.end(), rest.begin(), rest.end());
}

bool OgvWriter::Finish(const std::string& path) {
  Impl& m = *impl_;
  if (!ok_) return false;
  if (m.pendingFrame && !m.EncodeFrame(true)) return false;
  // The sort must be stable, as pages of one stream with equal times may not change places.
  // Headers queued as video -2, video -1, audio -2, audio -1 come out as video -2, audio -2, video
  // -1, audio -1.
  std::stable_sort(m.headers.begin(), m.headers.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
  std::stable_sort(m.pages.begin(), m.pages.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool written = true;
  for (const std::vector<Page>* list : {&m.headers, &m.pages})
    for (const Page& p : *list) written = written && std::fwrite(p.bytes.data(), 1, p.bytes.size(), f) == p.bytes.size();
  // fclose stands first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

}  // namespace trailer
