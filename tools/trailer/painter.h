// Drawing a trailer's frames in memory: gradients, the sea's waving surface, discs, and the game's
// own art and words blended in at a place and an opacity.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"

namespace trailer {

struct Rgb {
  uint8_t r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t);
void FillGradient(engine::Bitmap& dst, Rgb top, Rgb bottom);
// The sea from a waving line down: its surface at `level` rows from the top, waves of `amplitude`
// pixels moving with `phase`.
void FillSea(engine::Bitmap& dst, float level, float amplitude, float phase, Rgb surface, Rgb deep);
float SeaLevelAt(float x, float level, float amplitude, float phase);
void FillDisc(engine::Bitmap& dst, float cx, float cy, float radius, Rgb colour, float alpha);
// A picture (straight RGBA) with its top-left corner at (x, y), its colours multiplied by `tint`.
void Blend(engine::Bitmap& dst, const engine::Bitmap& src, int x, int y, float alpha, Rgb tint = {255, 255, 255});
void Fade(engine::Bitmap& dst, Rgb colour, float alpha);

}  // namespace trailer
