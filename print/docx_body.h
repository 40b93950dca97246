#pragma once
// The body of a Word document: paragraphs, headings, tables and page breaks, all right to left.
#include <string>

#include "print/docx_doc.h"

// The XML of one block; nothing for an unknown kind. Pictures go to the picture list, so this runs
// only under documentLock().
std::string blockXML(const DocBlock& block);
