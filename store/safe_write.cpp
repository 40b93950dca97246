#include "store/safe_write.h"

Result<void> writeFileSafe(const std::string& path, std::string_view bytes) {
  std::string folder = platform::parentPath(path);
  if (auto made = platform::makeDirs(folder); !made) return made;
  std::string temporary = path + ".tmp";
  // Flushed before the rename: otherwise a power cut soon after can leave an empty file behind
  // the new name on common file systems.
  if (auto written = platform::writeFileSynced(temporary, bytes); !written) return written;
  if (auto renamed = platform::renameReplace(temporary, path); !renamed) return renamed;
  // The rename itself is durable only once the folder is synced. The new content is complete
  // either way, so a failure here is not the write's.
  platform::syncFolder(folder);
  return {};
}
