#include "platform/platform.h"

// The same on every system: a whole file is the system's own appendFile into an empty string.
namespace platform {

std::optional<std::string> readFile(const std::string& path) {
  std::string out;
  if (!appendFile(path, out)) return std::nullopt;
  return out;
}

}  // namespace platform
