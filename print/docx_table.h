#pragma once
// Tables of a Word document.
#include <string>

#include "print/docx_doc.h"

// A right-to-left table of the block's rows followed by one empty paragraph; nothing at all when
// no row has a cell.
std::string tableXML(const DocBlock& block);
