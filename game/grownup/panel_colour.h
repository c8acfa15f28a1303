// A pop-up panel's colour as the scene writes it ("#RRGGBBAA"), with the fallback and one log
// line naming the panel when the text is no colour.
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/math/vec.h"

namespace zoravel {

inline engine::Color PanelColour(const char* panel, const std::string& text, engine::Color fallback) {
  engine::Color c;
  if (engine::Color::FromHex(text.c_str(), c)) return c;
  engine::Log::Warn(panel, ": \"", text, "\" is not a colour");
  return fallback;
}

}  // namespace zoravel
