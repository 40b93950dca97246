#pragma once
// Giving a finished PDF its name in the output folder.
#include <string>

// Where a PDF was saved, or the user's message when it was not.
struct Saved {
  std::string path;
  std::string error;  // empty on success
};

// The temporary file that the browser writes for `finalPath`.
std::string partPath(const std::string& finalPath);
// Renames the temporary file to `finalPath`, never over an existing file: when the name has been
// taken meanwhile, the next free numbered name is used instead. On failure the error is the
// system's own text and the temporary file stays.
Saved claimName(const std::string& part, const std::string& finalPath);
