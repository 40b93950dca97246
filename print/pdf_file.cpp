/*
 * Renames the temporary file without overwriting, and looks for another free name as long as the
 * wanted one turns out to be taken.
 */
#include "print/pdf_file.h"

#include "platform/platform.h"
#include "store/names.h"

namespace {

constexpr const char* kExt = ".pdf";
constexpr int kMaxTries = 20;

// The name without its folder and extension, as freePath takes it.
std::string baseName(const std::string& path) {
  // Skips the folder and one separator, so the path must have a folder.
  std::string name = path.substr(platform::parentPath(path).size() + 1);
  std::string ext = kExt;
  if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    name.resize(name.size() - ext.size());
  return name;
}

}  // namespace

std::string partPath(const std::string& finalPath) { return finalPath + ".part.pdf"; }

Result<std::string> claimName(const std::string& part, const std::string& finalPath) {
  std::string target = finalPath;
  std::string lastError;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    bool taken = false;
    auto renamed = platform::renameNoReplace(part, target, taken);
    if (renamed) return target;
    lastError = renamed.message();
    // Another name would not cure any other failure.
    if (!taken) break;
    // Starts from the first name each time, so that numbers do not pile up on a numbered name.
    auto next = freePath(platform::parentPath(finalPath), baseName(finalPath), kExt);
    if (!next) break;
    target = *next;
  }
  return Error{lastError};
}
