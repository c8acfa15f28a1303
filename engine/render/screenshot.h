// Writing the last drawn frame to a PNG file. The renderer installs the writer; without a renderer
// (tests of logic alone) there is none and a screenshot request is logged and skipped.
#pragma once

#include <filesystem>
#include <functional>

namespace engine {

struct Screenshots {
  static inline std::function<bool(const std::filesystem::path& png)> writePng;
};

}  // namespace engine
