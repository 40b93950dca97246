// The browser look-up on Linux and other POSIX systems: the first Chromium-family browser on PATH,
// Edge and Chrome before Chromium.
#include "platform/platform.h"
#include "platform/posix_process.h"

namespace platform {

std::string findBrowser() {
  for (const char* name : {"microsoft-edge", "microsoft-edge-stable", "google-chrome",
                           "google-chrome-stable", "chromium", "chromium-browser"}) {
    std::string path = findOnPath(name);
    if (!path.empty()) return path;
  }
  return "";
}

}  // namespace platform
