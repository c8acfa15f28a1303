// The size an SVG file declares for itself, read from the text without drawing it: rasterising a
// file at its own size to learn that size would let a hostile file ask for gigabytes.
#pragma once

#include <optional>
#include <string_view>

#include "engine/math/vec.h"

namespace engine {

// The size in pixels (96 per inch) that every <svg> element of the text declares through its
// "width" and "height" (attributes or style properties, in px, pt, pc, mm, cm or in) or, for a
// side without them, its "viewBox"; with several <svg> elements, the largest of each side. Nothing
// when an element declares no usable size: a side missing from both, a relative unit (%, em, ex),
// a negative or unreadable number.
std::optional<Vec2> DeclaredSvgSize(std::string_view text);

// The size in whole pixels of a text that declares it so plainly that the SVG loader cannot read it
// otherwise: the text's only "<svg", its first element (only declarations and comments before it,
// split into tags as the loader splits them), with a single "width" and a single "height"
// attribute, both before any viewBox, each a quoted whole number of pixels ("120" or "120px").
// Nothing for anything else (a fraction, a unit, a space in the value, a style, a second element,
// a value without quotes): such a file's size is learnt by drawing it.
std::optional<Vec2> PlainSvgSize(std::string_view text);

}  // namespace engine
