/*
 * Starts application windows with a browser command line built here, and leaves links, files and
 * folders to the platform's shell calls. Window profiles live under localDir, apart from the
 * user's own browser profile.
 */
#include "app/openers.h"

#include "platform/platform.h"
#include "server/identity.h"

std::string edgePath() { return platform::findBrowser(); }

std::string localDir() {
  std::string base = platform::localBase();
  // Without a local folder the profiles move to the temporary one, so the path still has a base:
  // base/plim/window for a window.
  if (base.empty()) base = platform::tempDir();
  return platform::joinPath(base, app().ID);
}

void addRootSwitches(std::vector<std::string>& argv) {
  // Chromium-family browsers refuse to start as root without it; it is never passed otherwise.
  if (platform::isRoot()) argv.push_back("--no-sandbox");
}

bool openApp(const std::string& address, int width, int height, bool fallback) {
  std::string browser = edgePath();
  if (!browser.empty()) {
    std::vector<std::string> argv = {
        browser,
        "--app=" + address,
        "--user-data-dir=" + platform::joinPath(localDir(), "window"),
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-features=Translate",
        "--autoplay-policy=no-user-gesture-required",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    addRootSwitches(argv);
    if (platform::startDetached(argv, false)) return true;
  }
  // The result stays false even when the default browser is asked to open the address: true means
  // only that an application window's browser was started.
  if (fallback) openBrowser(address);
  return false;
}

void openBrowser(const std::string& address) { platform::openWithShell(address); }

void openFile(const std::string& path) { platform::openWithShell(path); }

void selectInFolder(const std::string& path) { platform::showInFolder(path); }
