#pragma once
// Tables of a Word document.
#include <functional>
#include <string>
#include <string_view>

#include "print/docx_doc.h"

// A right-to-left table of the block's rows followed by one empty paragraph; nothing at all when
// no row has a cell.
std::string tableXML(const DocBlock& block);

// Takes the XML of a table piece by piece, as it is written.
using XMLWrite = std::function<void(std::string_view)>;
// The same as tableXML, for rows that come one at a time (the block's own `Rows` are not read).
void writeTable(const DocBlock& block, const DocRows& rows, const XMLWrite& write);
