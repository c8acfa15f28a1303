// A JPEG encoded a band of rows at a time (libjpeg's scanline interface), for a host with no thread
// to encode on: the picture saver advances it a little in each frame. Its bytes are those of
// EncodeJpeg (engine/image/codecs.h) for the same picture and quality, band by band or all at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/bitmap.h"

namespace engine {

class SlicedJpegEncoder {
 public:
  // Rows of one band: one row of the 4:2:0 blocks that libjpeg compresses together.
  static constexpr int kBandRows = 16;

  // The picture is shared, not copied, and only read; quality 1..100 as for EncodeJpeg.
  explicit SlicedJpegEncoder(std::shared_ptr<const Bitmap> image, int quality = 90);
  ~SlicedJpegEncoder();
  SlicedJpegEncoder(const SlicedJpegEncoder&) = delete;
  SlicedJpegEncoder& operator=(const SlicedJpegEncoder&) = delete;

  // Encodes at most `bands` more bands (at least one); after the last row the file is finished in
  // the same call. False once encoding has failed (logged): an empty or inconsistent picture, or
  // an error of the library.
  bool Advance(int bands = 1);
  bool finished() const { return state_ == State::Finished; }
  bool failed() const { return state_ == State::Failed; }
  int rowsWritten() const { return rows_; }
  int height() const { return image_ ? image_->height : 0; }
  // The whole file once finished (moved out), nothing before.
  std::vector<uint8_t> TakeBytes();

 private:
  enum class State { Fresh, Encoding, Finished, Failed };
  struct Codec;

  bool Start();
  void Fail(const char* what);

  std::shared_ptr<const Bitmap> image_;
  int quality_;
  State state_ = State::Fresh;
  int rows_ = 0;
  std::unique_ptr<Codec> codec_;
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
