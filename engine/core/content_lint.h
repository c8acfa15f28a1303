// Checks the game's content the way the loader will read it: every scene and template builds
// (known component types and fields, resolvable references, known tags and layers), every call by
// name a scene sets up reaches a method (buttons' bindings, messages sent with a receiver required),
// and every scene the project lists has a file.
#pragma once

#include <string>
#include <vector>

namespace engine {

// One line per problem, each naming the file; empty when all is well.
std::vector<std::string> LintContent();

}  // namespace engine
