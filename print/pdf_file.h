#pragma once
// Giving a finished PDF its name in the output folder.
#include <string>

#include "platform/result.h"

// The temporary file that the browser writes for `finalPath`.
std::string partPath(const std::string& finalPath);
// Renames the temporary file to `finalPath`, never over an existing file: when the name has been
// taken meanwhile, the next free numbered name is used instead. The path it has now, or the
// system's own text of the failed rename; the temporary file stays then.
Result<std::string> claimName(const std::string& part, const std::string& finalPath);
