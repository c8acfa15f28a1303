/*
 * Converts between PNG or JPEG bytes and RGBA bitmaps in memory, and handles the files around
 * them. Loading goes from a file to a byte vector to DecodeImage, which hands over to one decoder;
 * each decoder reads the header, checks the size, and only then allocates pixels. Encoding turns a
 * bitmap into a byte vector, which WriteFileAtomically can put on disk. The functions share no
 * state, as each call sets up its own library object.
 */
#include "engine/image/codecs.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/image/part_file.h"

namespace engine {

std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes) {
  // The length test comes first because the signature check reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    return std::nullopt;  // the caller reports what it could not read
  }
  // Checked before the bitmap is allocated: 8192x8192 passes the side limit, but its 67,108,864
  // pixels exceed the 40,000,000 allowed.
  if (!ImageSizeAcceptable(img.width, img.height)) {
    Log::Warn("PNG: a size of ", img.width, "x", img.height, " is not accepted");
    // The successful begin call left read state inside img, which leaving early must release.
    png_image_free(&img);
    return std::nullopt;
  }
  img.format = PNG_FORMAT_RGBA;
  Bitmap out(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  tjhandle tj = tjInitDecompress();
  if (!tj) return std::nullopt;
  int w = 0, h = 0, sub = 0, space = 0;
  // Stays empty on failure, so every path below falls through to tjDestroy.
  std::optional<Bitmap> result;
  if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space) != 0) {
    // not a JPEG we can read: the caller reports it
  } else if (!ImageSizeAcceptable(w, h)) {
    Log::Warn("JPEG: a size of ", w, "x", h, " is not accepted");
  } else {
    Bitmap out(w, h);
    // TurboJPEG also returns nonzero for mere warnings, so the picture is dropped only when the
    // error is fatal.
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.rgba.data(), w, 0, h, TJPF_RGBA,
                      TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(tj) == TJERR_FATAL) {
      // broken data: the caller reports it
    } else {
      result = std::move(out);
    }
  }
  tjDestroy(tj);
  return result;
}

std::optional<Bitmap> DecodeImage(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return DecodePng(bytes);
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes);
  return std::nullopt;
}

std::optional<Bitmap> LoadImageFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A failed size query does not refuse the file; opening it below decides.
  if (!ec && size > kMaxImageFileBytes) {
    Log::Warn("image: ", path.string(), " holds ", size, " bytes, more than any picture we read; not read");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Warn("image: cannot open ", path.string());
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = DecodeImage(bytes);
  if (!image) Log::Warn("image: ", path.string(), " is not a readable PNG or JPEG");
  return image;
}

std::optional<std::vector<uint8_t>> EncodePng(const Bitmap& image) {
  // libpng is given only a pointer and the dimensions, so a shorter buffer would be read past its
  // end.
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return std::nullopt;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.width);
  img.height = static_cast<png_uint_32>(image.height);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null target this only computes the size needed; the second call writes the bytes and
  // updates size.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return std::nullopt;
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    Log::Warn("PNG: cannot encode: ", img.message);
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& image, int quality) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) return std::nullopt;
  tjhandle tj = tjInitCompress();
  if (!tj) return std::nullopt;
  // Starting from null lets TurboJPEG allocate the output, hence the copy into out and the tjFree
  // below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Clamped to 1..100: 0 becomes 1, and 150 becomes 100.
  quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  std::optional<std::vector<uint8_t>> out;
  if (tjCompress2(tj, image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer, &size, TJSAMP_420, quality,
                  TJFLAG_FASTDCT) == 0) {
    out.emplace(buffer, buffer + size);
  } else {
    Log::Warn("JPEG: cannot encode: ", tjGetErrorStr2(tj));
  }
  tjFree(buffer);
  tjDestroy(tj);
  return out;
}

std::optional<std::vector<uint8_t>> Encode(const Bitmap& image, ImageFormat format, int quality) {
  // PNG is lossless here, so quality only affects JPEG.
  return format == ImageFormat::Png ? EncodePng(image) : EncodeJpeg(image, quality);
}

// Temporary file, written and synced, then renamed over the target and the folder synced: after
// a true return the picture survives the program (or the device) stopping at once.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  PartFile file(path);
  // A failed Append short-circuits, so incomplete bytes are not put in place.
  return file.Append(bytes) && file.PutInPlace();
}

}  // namespace engine
