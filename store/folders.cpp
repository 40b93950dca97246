/*
 * Builds each path from a folder the platform reports plus a fixed or program-specific name,
 * falling back when the platform reports none; outputDir also creates its folder.
 */
#include "store/folders.h"

#include "platform/platform.h"
#include "server/identity.h"

using platform::joinPath;

std::string configDir() {
  std::string base = platform::configBase();
  if (base.empty()) base = platform::tempDir();
  return joinPath(base, app().ID);
}

std::string dataPath() { return joinPath(configDir(), "data.json"); }

std::string backupDir() { return joinPath(configDir(), "backups"); }

std::string documentsDir() {
  std::string known = platform::knownDocumentsDir();
  if (!known.empty()) return known;
  std::string home = platform::homeDir();
  // Without a home folder the result is relative, so it depends on the process's current
  // directory.
  return home.empty() ? "Documents" : joinPath(home, "Documents");
}

std::string outputDir() {
  std::string dir = joinPath(documentsDir(), app().Folder);
  platform::makeDirs(dir);  // a failure shows when a file is written there
  return dir;
}
