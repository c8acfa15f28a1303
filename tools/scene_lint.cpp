// Checks every scene and template under the content root: zoravel_scene_lint [ASSETS_DIR]
#include <cstdio>

#include "engine/core/assets.h"
#include "engine/core/content_lint.h"
#include "engine/core/project.h"

int main(int argc, char** argv) {
  if (argc > 1) engine::Assets::SetRoot(argv[1]);
  engine::Project::Get().Reload();
  auto problems = engine::LintContent();
  for (const auto& p : problems) std::printf("%s\n", p.c_str());
  std::printf("%zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
              engine::Assets::Root().string().c_str());
  return problems.empty() ? 0 : 1;
}
