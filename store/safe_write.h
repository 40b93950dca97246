#pragma once
#include <string>
#include <string_view>

#include "platform/platform.h"

// Replaces the file with the bytes so that it holds either its old or its whole new content, even
// after a power cut: a temporary file beside it, flushed to the disk, renamed over it, and the
// folder synced. Creates the folder when it is missing. Fails with the system's own text.
Result<void> writeFileSafe(const std::string& path, std::string_view bytes);
