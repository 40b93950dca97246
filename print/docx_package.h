#pragma once
// A Word document package: the fixed parts, the body, the footer with the credit line, the core
// properties and the pictures, zipped in memory.
#include <chrono>
#include <string>
#include <vector>

#include "print/docx_doc.h"
#include "print/zip.h"

#include <functional>

// Hands every block of a document, in order, to `take`. Blocks can come one at a time, so that a
// document of millions of them never has to be in memory as a whole.
using DocBlocks = std::function<void(const std::function<void(const DocBlock&)>& take)>;

// The blocks of a list.
DocBlocks eachOf(const std::vector<DocBlock>& blocks);

// The whole package, or the ZIP writer's error. Takes documentLock() for the whole build.
ZipResult makeDocx(const std::string& title, const std::string& credit,
                   const std::vector<DocBlock>& blocks);
ZipResult makeDocx(const std::string& title, const std::string& credit, const DocBlocks& blocks);

// The same, with the given time as the creation and modification time.
ZipResult makeDocxAt(const std::string& title, const std::string& credit, const DocBlocks& blocks,
                     std::chrono::system_clock::time_point now);

// The time in UTC as YYYY-MM-DDTHH:MM:SSZ, whole seconds.
std::string utcStamp(std::chrono::system_clock::time_point time);
