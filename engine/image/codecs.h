// Encoding and decoding PNG (libpng) and JPEG (libjpeg-turbo). A decoder returns nothing for a
// file it cannot read or one larger than the size caps of engine/image/bitmap.h; nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/image/bitmap.h"

namespace engine {

enum class ImageFormat { Png, Jpeg };

std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes);
std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes);
// Picks the decoder from the first bytes.
std::optional<Bitmap> DecodeImage(std::span<const uint8_t> bytes);
// Reads and decodes a file; nothing (logged) when it is missing or broken.
std::optional<Bitmap> LoadImageFile(const std::filesystem::path& path);

std::optional<std::vector<uint8_t>> EncodePng(const Bitmap& image);
// quality 1..100; alpha is dropped.
std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& image, int quality = 90);
std::optional<std::vector<uint8_t>> Encode(const Bitmap& image, ImageFormat format, int quality = 90);

// Writes bytes to a temporary file next to the target and renames it over the target, so a
// reader never sees half a file. False (logged) on failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace engine
