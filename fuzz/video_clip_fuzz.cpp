// A video clip (Theora pictures and a Vorbis soundtrack in Ogg) as read from the disk, where it may
// be damaged: the reader opens it, decodes its pictures, goes back to the start and decodes again,
// and the soundtrack is read. Any bytes must end in a clip or a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/video/soundtrack_reader.h"
#include "engine/video/theora_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)engine::ReadSoundtrack(bytes, "fuzz.ogv", error);
  engine::TheoraReader reader;
  if (!reader.Open(bytes, error)) return 0;
  engine::Bitmap picture;
  for (int i = 0; i < 64 && reader.NextFrame(picture, i % 4 == 0); ++i) {
  }
  if (reader.Rewind()) reader.NextFrame(picture);
  return 0;
}
