#include "engine/image/sliced_jpeg.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <new>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it throws this, and
// Advance catches it (libjpeg keeps everything it allocated in the compressor, freed by
// jpeg_destroy_compress).
struct JpegFailure {};

}  // namespace

// The compressor, its error handler and a destination that grows the file in memory, or passes it
// on to a sink through a buffer of one piece.
struct SlicedJpegEncoder::Codec {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::vector<uint8_t>* out = nullptr;
  const Sink* sink = nullptr;
  bool created = false;
  bool warned = false;
  std::string message;

  ~Codec() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
  static Codec& Of(j_common_ptr c) { return *static_cast<Codec*>(c->client_data); }
  static Codec& Of(j_compress_ptr c) { return *static_cast<Codec*>(c->client_data); }

  static void Remember(j_common_ptr c) {
    char text[JMSG_LENGTH_MAX] = {};
    (*c->err->format_message)(c, text);
    Of(c).message = text;
  }
  [[noreturn]] static void ErrorExit(j_common_ptr c) {
    Remember(c);
    throw JpegFailure{};
  }
  // A warning (level < 0) fails the picture, as it fails tjCompress2; trace messages are dropped.
  static void EmitMessage(j_common_ptr c, int level) {
    if (level >= 0) return;
    Remember(c);
    Of(c).warned = true;
  }
  static void OutputMessage(j_common_ptr c) { Remember(c); }

  // The file grows by doubling; what is left unused is cut off at the end. With a sink, the buffer
  // is one piece, handed on whole each time it is full and in part at the end.
  static void InitDestination(j_compress_ptr c) {
    Codec& codec = Of(c);
    codec.out->assign(codec.sink ? kSinkPiece : 64 * 1024, 0);
    codec.destination.next_output_byte = codec.out->data();
    codec.destination.free_in_buffer = codec.out->size();
  }
  static void Hand(Codec& codec, size_t count) {
    if ((*codec.sink)(std::span<const uint8_t>(codec.out->data(), count))) return;
    codec.message = "its bytes could not be kept";
    throw JpegFailure{};
  }
  static boolean EmptyOutputBuffer(j_compress_ptr c) {
    Codec& codec = Of(c);
    if (codec.sink) {
      Hand(codec, codec.out->size());  // the whole buffer, whatever free_in_buffer says
      codec.destination.next_output_byte = codec.out->data();
      codec.destination.free_in_buffer = codec.out->size();
      return TRUE;
    }
    const size_t used = codec.out->size();
    codec.out->resize(used * 2);  // std::bad_alloc is caught where Advance calls the library
    codec.destination.next_output_byte = codec.out->data() + used;
    codec.destination.free_in_buffer = used;
    return TRUE;
  }
  static void TermDestination(j_compress_ptr c) {
    Codec& codec = Of(c);
    if (codec.sink) {
      Hand(codec, codec.out->size() - codec.destination.free_in_buffer);
      codec.out->clear();
      return;
    }
    codec.out->resize(codec.out->size() - codec.destination.free_in_buffer);
  }
};

SlicedJpegEncoder::SlicedJpegEncoder(std::shared_ptr<const Bitmap> image, int quality)
    : image_(std::move(image)), quality_(std::clamp(quality, 1, 100)) {}

SlicedJpegEncoder::SlicedJpegEncoder(std::shared_ptr<const Bitmap> image, int quality, Sink sink)
    : image_(std::move(image)), quality_(std::clamp(quality, 1, 100)), sink_(std::move(sink)) {}

SlicedJpegEncoder::~SlicedJpegEncoder() = default;

void SlicedJpegEncoder::Fail(const char* what) {
  Log::Warn("JPEG: cannot encode: ", what);
  codec_.reset();
  bytes_.clear();
  bytes_.shrink_to_fit();
  state_ = State::Failed;
}

// The settings of EncodeJpeg's tjCompress2 call (RGBA rows, 4:2:0, the quality's tables, the fast
// DCT below quality 96), so that the two make the same bytes.
bool SlicedJpegEncoder::Start() {
  if (!image_ || image_->empty() ||
      image_->rgba.size() != static_cast<size_t>(image_->width) * static_cast<size_t>(image_->height) * 4) {
    Fail("the picture has no pixels or not as many as its size says");
    return false;
  }
  codec_ = std::make_unique<Codec>();
  Codec& codec = *codec_;
  codec.out = &bytes_;
  if (sink_) codec.sink = &sink_;
  j_compress_ptr cinfo = &codec.cinfo;
  cinfo->err = jpeg_std_error(&codec.errors);
  codec.errors.error_exit = &Codec::ErrorExit;
  codec.errors.emit_message = &Codec::EmitMessage;
  codec.errors.output_message = &Codec::OutputMessage;
  cinfo->client_data = &codec;
  try {
    jpeg_create_compress(cinfo);
    codec.created = true;
    codec.destination.init_destination = &Codec::InitDestination;
    codec.destination.empty_output_buffer = &Codec::EmptyOutputBuffer;
    codec.destination.term_destination = &Codec::TermDestination;
    cinfo->dest = &codec.destination;
    cinfo->image_width = static_cast<JDIMENSION>(image_->width);
    cinfo->image_height = static_cast<JDIMENSION>(image_->height);
    cinfo->in_color_space = JCS_EXT_RGBA;
    cinfo->input_components = 4;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality_, TRUE);
    cinfo->dct_method = quality_ >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(cinfo, JCS_YCbCr);
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) cinfo->comp_info[i].h_samp_factor = cinfo->comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(cinfo, TRUE);
  } catch (const JpegFailure&) {
    Fail(codec.message.c_str());
    return false;
  } catch (const std::bad_alloc&) {
    Fail("out of memory");
    return false;
  }
  state_ = State::Encoding;
  return true;
}

bool SlicedJpegEncoder::Advance(int bands) {
  if (state_ == State::Fresh && !Start()) return false;
  if (state_ != State::Encoding) return state_ == State::Finished;
  Codec& codec = *codec_;
  j_compress_ptr cinfo = &codec.cinfo;
  const int height = image_->height;
  const size_t stride = static_cast<size_t>(image_->width) * 4;
  // libjpeg only reads the rows; its interface takes them unqualified.
  auto* pixels = const_cast<uint8_t*>(image_->rgba.data());
  JSAMPROW rows[kBandRows];
  try {
    for (int band = 0; band < std::max(bands, 1) && rows_ < height; ++band) {
      const int count = std::min(kBandRows, height - rows_);
      for (int i = 0; i < count; ++i) rows[i] = pixels + static_cast<size_t>(rows_ + i) * stride;
      if (jpeg_write_scanlines(cinfo, rows, static_cast<JDIMENSION>(count)) == 0) {
        Fail("the encoder took no rows");
        return false;
      }
      rows_ = static_cast<int>(cinfo->next_scanline);
    }
    if (rows_ >= height) jpeg_finish_compress(cinfo);
  } catch (const JpegFailure&) {
    Fail(codec.message.c_str());
    return false;
  } catch (const std::bad_alloc&) {
    Fail("out of memory");
    return false;
  }
  if (rows_ < height) return true;
  if (codec.warned) {
    Fail(codec.message.c_str());
    return false;
  }
  codec_.reset();
  state_ = State::Finished;
  return true;
}

std::vector<uint8_t> SlicedJpegEncoder::TakeBytes() {
  if (state_ != State::Finished) return {};
  return std::move(bytes_);
}

}  // namespace engine
