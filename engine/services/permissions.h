// Run-time permissions. Where the platform has no such permission (every desktop build), a request
// is granted at once: the callback runs before Request returns.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Permissions {
 public:
  static bool HasPermission(const std::string& name);
  // Asks for the permission; `granted` runs with the answer.
  static void Request(const std::string& name, std::function<void(bool granted)> answer);
};

}  // namespace engine
