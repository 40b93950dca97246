#pragma once
// The body of a Word document: paragraphs, headings, tables and page breaks, all right to left.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "print/docx_doc.h"

// How a block of the kinds "p", "h1" and "h2" is written; nullopt for the other kinds.
struct ParagraphStyle {
  std::string_view style;
  std::int64_t size;   // of its runs, in points
  std::int64_t space;  // after it, in points
  bool keep;
};
std::optional<ParagraphStyle> paragraphStyle(const DocBlock& block);

// The XML of one block; nothing for an unknown kind. Pictures go to the picture list, so this runs
// only under documentLock().
std::string blockXML(const DocBlock& block);
