#include "store/safe_write.h"

platform::Failure writeFileSafe(const std::string& path, std::string_view bytes) {
  std::string folder = platform::parentPath(path);
  if (auto failed = platform::makeDirs(folder)) return failed;
  std::string temporary = path + ".tmp";
  // Flushed before the rename: otherwise a power cut soon after can leave an empty file behind
  // the new name on common file systems.
  if (auto failed = platform::writeFileSynced(temporary, bytes)) return failed;
  if (auto failed = platform::renameReplace(temporary, path)) return failed;
  // The rename itself is durable only once the folder is synced. The new content is complete
  // either way, so a failure here is not the write's.
  platform::syncFolder(folder);
  return std::nullopt;
}
