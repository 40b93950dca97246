/*
 * Turns a block into the XML of its kind. paragraphStyle settles the look of text blocks, and
 * blockXML asks it first, so a caller that writes a paragraph run by run gets the same settings as
 * one that takes it whole.
 */
#include "print/docx_body.h"

#include "print/docx_paragraph.h"
#include "print/docx_table.h"

namespace {

struct BlockKind {
  std::string_view style;
  std::int64_t size;
  std::int64_t space;
};

// The points match the half-points of the same style in the package: 22 there is 44, and 15 is 30.
constexpr BlockKind kHeading1{"Heading1", 22, 8};
constexpr BlockKind kHeading2{"Heading2", 15, 6};

// 0 means "not given" and takes 6 points. Word refuses a negative space after, so it stays at 0.
std::int64_t paragraphSpace(std::int64_t space) {
  if (space == 0) return 6;
  return space < 0 ? 0 : space;
}

std::string pageBreakXML() {
  return "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:br w:type=\"page\"/></w:r></w:p>";
}

}  // namespace

std::optional<ParagraphStyle> paragraphStyle(const DocBlock& block) {
  if (block.T == "p") return ParagraphStyle{"", 12, paragraphSpace(block.Space), block.Keep};
  // Headings have fixed spacing: the block's own Space and Keep are ignored.
  for (const auto& [name, kind] : {std::pair{"h1", kHeading1}, std::pair{"h2", kHeading2}}) {
    if (block.T == name) return ParagraphStyle{kind.style, kind.size, kind.space, false};
  }
  return std::nullopt;
}

std::string blockXML(const DocBlock& block) {
  if (auto paragraph = paragraphStyle(block)) {
    return paraXMLKeep(block.Runs, paragraph->style, block.Align, paragraph->size, paragraph->space,
                       paragraph->keep);
  }
  if (block.T == "break") return pageBreakXML();
  if (block.T == "table") return tableXML(block);
  return {};
}
