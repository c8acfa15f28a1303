// Writes a short text into whatever text component an object has (a canvas text or a world text).
#pragma once

#include <string>

#include "engine/core/object.h"

namespace zoravel {

// False when the object has no text component.
bool WriteText(engine::Object& o, const std::string& text);

}  // namespace zoravel
