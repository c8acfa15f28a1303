// JSON read from files: parsed without exceptions, and refused before parsing when it nests deeper
// than its format ever needs (a hostile file of a million brackets cannot exhaust the stack of
// whatever walks or prints it later).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// How deep each format nests, with room to grow: scene and template object trees, skeletons, the
// sound bank, scenarios and project settings, the game's small records.
namespace JsonDepth {
constexpr int kScene = 64;
constexpr int kSkeleton = 24;
constexpr int kSoundBank = 16;
constexpr int kScenario = 16;
constexpr int kProject = 8;
constexpr int kRecord = 16;
}  // namespace JsonDepth

// The deepest nesting of arrays and objects in text, strings skipped; counting stops once past limit,
// so the answer is then limit + 1.
int JsonNestingDepth(std::string_view text, int limit);

// The parsed document, or nullopt with a reason in *why: not JSON, or nested deeper than maxDepth.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, int maxDepth, std::string* why = nullptr);

}  // namespace engine
