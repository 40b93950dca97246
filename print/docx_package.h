#pragma once
// A Word document package: the fixed parts, the body, the footer with the credit line, the core
// properties and the pictures, zipped in memory.
#include <chrono>
#include <string>
#include <vector>

#include "print/docx_doc.h"
#include "print/zip.h"

// The blocks of a list.
DocBlocks eachOf(const std::vector<DocBlock>& blocks);

// The whole package, or the ZIP writer's own text of what failed. Takes documentLock() for the
// whole build.
Result<std::string> makeDocx(const std::string& title, const std::string& credit,
                             const std::vector<DocBlock>& blocks);
Result<std::string> makeDocx(const std::string& title, const std::string& credit,
                             const DocBlocks& blocks);

// The same, with the given time as the creation and modification time.
Result<std::string> makeDocxAt(const std::string& title, const std::string& credit,
                               const DocBlocks& blocks, std::chrono::system_clock::time_point now);

// The time in UTC as YYYY-MM-DDTHH:MM:SSZ, whole seconds.
std::string utcStamp(std::chrono::system_clock::time_point time);
