#pragma once
// The body of a Word document: paragraphs of text runs and pictures, headings, tables and page
// breaks, all right to left. The writers take whatever the JSON holds and never fail: values out
// of range take their defaults, and what cannot be written is left out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/docx_doc.h"

// One paragraph. `style` may be empty; only the alignment "center" is written. Sizes and
// spacing are in points.
std::string paraXMLKeep(const std::vector<DocRun>& runs, std::string_view style,
                        std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter,
                        bool keep);

// A paragraph whose runs are written as they come: this start, runXML of each run, kParaEnd.
std::string paraStartXML(std::string_view style, std::string_view align, std::int64_t spaceAfter,
                         bool keep);
inline constexpr std::string_view kParaEnd = "</w:p>";

// How a block of the kinds "p", "h1" and "h2" is written; nullopt for the other kinds.
struct ParagraphStyle {
  std::string_view style;
  std::int64_t size;   // of its runs, in points
  std::int64_t space;  // after it, in points
  bool keep;
};
std::optional<ParagraphStyle> paragraphStyle(const DocBlock& block);

// One run of text, or of a picture (nothing for a picture that cannot be decoded).
std::string runXML(std::int64_t defaultSize, const DocRun& run);

// The XML of one block; nothing for an unknown kind. Pictures go to the picture list, so this runs
// only under documentLock().
std::string blockXML(const DocBlock& block);

// value × factor, held at the ends of the 64-bit range rather than wrapping.
std::int64_t scaledSaturating(std::int64_t value, std::int64_t factor);
