/*
 * Builds the paths of scenes, templates and other content below one root folder, and reads files
 * whole. A name that fails the checks gives an empty path, which Exists answers with false and
 * ReadText with nullopt, so a result can be passed straight on. The root is one value for the
 * whole process, and changing it affects only paths built afterwards.
 */
#include "engine/core/assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {
std::filesystem::path& RootRef() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("ZORAVEL_ASSETS"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(ZORAVEL_ASSETS_DIR);
  }();
  return root;
}

// Names come from scenes and saved files: keep them to one plain file name.
bool PlainName(const std::string& n) {
  if (n.empty() || n == "." || n == "..") return false;
  for (char c : n)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}
}  // namespace

void Assets::SetRoot(const std::filesystem::path& root) { RootRef() = root; }
const std::filesystem::path& Assets::Root() { return RootRef(); }

std::filesystem::path Assets::ScenePath(const std::string& n) {
  if (!PlainName(n)) return {};
  return Root() / "scenes" / (n + ".json");
}

std::filesystem::path Assets::TemplatePath(const std::string& n) {
  if (!PlainName(n)) return {};
  return Root() / "templates" / (n + ".json");
}

// Only a whole part equal to ".." is refused: "art/../x.png" gives an empty path, "art/a..b.png"
// passes.
std::filesystem::path Assets::Path(const std::string& relative) {
  std::filesystem::path p(relative);
  for (const auto& part : p)
    if (part == "..") return {};
  if (p.is_absolute() || relative.empty()) return {};
  return Root() / p;
}

bool Assets::Exists(const std::filesystem::path& p) {
  // With an error code to fill, a failed query reads as false instead of throwing.
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::optional<std::string> Assets::ReadText(const std::filesystem::path& p) {
  // An empty path returns without a warning; only a failed open is logged.
  if (p.empty()) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    Log::Warn("asset not found: ", p.string());
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace engine
