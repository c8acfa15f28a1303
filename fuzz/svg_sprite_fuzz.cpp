// SVG sprites, through the engine's texture loader: the text is an art file under a content root
// of its own, asked for its natural size and rasterised at three drawn heights, as sprites are.
// Any bytes must give a picture within the size caps, or nothing (reported once), without a crash.
#include <cstddef>
#include <cstdint>

#include "engine/core/assets.h"
#include "engine/render/texture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto root = (fuzzing::Process::Get(), fuzzing::Process::Folder() / "content");
  static const bool ready =
      (std::filesystem::create_directories(root / "art"), engine::Assets::SetRoot(root), true);
  (void)ready;
  engine::SpriteCache::Clear();
  if (!fuzzing::WriteFile(root / "art" / "fuzz.svg", fuzzing::Text(data, size))) return 0;
  if (!engine::SpriteCache::NaturalSize("art/fuzz.svg")) return 0;
  for (float height : {1.0f, 48.0f, 300.0f}) (void)engine::SpriteCache::Get("art/fuzz.svg", height);
  engine::SpriteCache::Clear();
  return 0;
}
