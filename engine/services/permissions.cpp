/*
 * Treats every permission as granted; Request passes that answer on and skips an empty callback.
 */
#include "engine/services/permissions.h"

namespace engine {

bool Permissions::HasPermission(const std::string&) { return true; }

void Permissions::Request(const std::string& name, std::function<void(bool)> answer) {
  if (answer) answer(HasPermission(name));
}

}  // namespace engine
