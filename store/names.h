#pragma once
// Names for the files written for the user.
#include <optional>
#include <string>
#include <string_view>

// A user-supplied name cleaned for use as a file name (without extension); `fallback` when nothing
// is left of it.
std::string safeName(std::string_view name, std::string_view fallback);

// A path in `folder` that names no existing file: base + ext, else "base (2)ext", "base (3)ext",
// ... nullopt when no free name turns up within a bounded number of tries.
std::optional<std::string> freePath(const std::string& folder, const std::string& base,
                                    const std::string& ext);

// Writes the bytes to a new file under the first free name: written whole beside it, then renamed
// to the name only if no file has it yet, so that two overlapping saves never take the same name
// and a crash never leaves half a file under it. Returns the path, or nullopt when it failed.
std::optional<std::string> writeNewFile(const std::string& folder, const std::string& base,
                                        const std::string& ext, std::string_view bytes);
