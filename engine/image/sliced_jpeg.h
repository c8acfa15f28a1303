// A JPEG encoded a band of rows at a time (libjpeg's scanline interface), for a host with no thread
// to encode on: the picture saver advances it a little in each frame. Its bytes are those of
// EncodeJpeg (engine/image/codecs.h) for the same picture and quality, band by band or all at once.
// The bytes are kept in memory, or handed to a sink piece by piece as the encoder makes them (the
// picture saver's worker writes them into the file while the rest is still being encoded).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/image/bitmap.h"

namespace engine {

class SlicedJpegEncoder {
 public:
  // Rows of one band: one row of the 4:2:0 blocks that libjpeg compresses together.
  static constexpr int kBandRows = 16;

  // The picture is shared, not copied, and only read; quality 1..100 as for EncodeJpeg.
  explicit SlicedJpegEncoder(std::shared_ptr<const Bitmap> image, int quality = 90);
  // Takes the file's bytes in order, kSinkPiece at a time and the rest at the end; a false answer
  // (it could not keep them: logged by the sink) fails the encoding.
  using Sink = std::function<bool(std::span<const uint8_t> bytes)>;
  static constexpr size_t kSinkPiece = 64 * 1024;
  // As above, the bytes going to `sink` instead of memory (TakeBytes then has none).
  SlicedJpegEncoder(std::shared_ptr<const Bitmap> image, int quality, Sink sink);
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
  Sink sink_;
};

}  // namespace engine
