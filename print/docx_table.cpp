/*
 * Writes a table as a stream of small pieces, so a large one need not be held as a single string.
 * writeTable sends the properties and the column grid, then lets the row source call back for each
 * row, cell, paragraph and run in turn. Each row is cut or padded to the grid's column count.
 * tableXML runs the same path and collects the pieces. Cells may hold pictures, which runXML adds
 * to the shared list, so the caller must hold documentLock().
 */
#include "print/docx_table.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "print/docx_paragraph.h"
#include "print/docx_text.h"

namespace {

// Just under the text width between the page margins; also the base of the percentages.
constexpr std::int64_t kTableWidth = 10200;

// Worked out column by column rather than kept in a list: a table of one row can have as many
// columns as its body has cells.
std::int64_t columnWidth(const DocBlock& block, std::size_t columns, std::size_t k) {
  // A percentage of the table width: × 10200 / 100 is exactly × 102.
  if (k < block.Widths.size() && block.Widths[k] > 0) {
    // 25 percent gives 25 × 102 = 2550. The percentages are not made to add up to 100.
    return scaledSaturating(block.Widths[k], kTableWidth / 100);
  }
  // `columns` is never zero here, as writeTable returns early then. The remainder is dropped: 7
  // columns get 1457 each, 10199 in all.
  return kTableWidth / static_cast<std::int64_t>(columns);
}

std::string tablePropertiesXML(std::string_view border) {
  // bidiVisual puts the first column on the right.
  std::string xml = "<w:tblPr><w:bidiVisual/><w:tblW w:w=\"10200\" w:type=\"dxa\"/><w:tblBorders>";
  for (std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    xml += "<w:" + std::string(side) + " w:val=\"" + std::string(border) +
           "\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>";
  }
  // The fixed layout makes Word keep the given widths instead of fitting them to the contents.
  xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>";
  xml += "<w:top w:w=\"60\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>";
  xml += "<w:bottom w:w=\"60\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/>";
  xml += "</w:tblCellMar></w:tblPr>";
  return xml;
}

std::string rowPropertiesXML(const DocBlock& block, bool first) {
  std::string xml = "<w:trPr><w:cantSplit/>";
  // A header row is repeated at the top of each page that the table runs on to.
  if (first && block.Head) xml += "<w:tblHeader/>";
  if (block.Height > 0) {
    // "atLeast" lets a row grow with its text; a height of 20 points is written as 400.
    xml += "<w:trHeight w:val=\"" + std::to_string(scaledSaturating(block.Height, kTwipsPerPoint)) +
           "\" w:hRule=\"atLeast\"/>";
  }
  xml += "</w:trPr>";
  return xml;
}

void writeCell(const DocBlock& block, const std::string& shade, const DocParas& paras,
               std::int64_t width, bool keep, const XMLWrite& write) {
  std::string xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>";
  if (isHexColor(shade))
    xml += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + shade + "\"/>";
  if (block.Center) xml += "<w:vAlign w:val=\"center\"/>";
  xml += "</w:tcPr>";
  write(xml);
  const std::string_view align = block.Center ? "center" : "";
  bool any = false;
  paras([&](const DocRuns& runs) {
    any = true;
    write(paraStartXML("", align, 2, keep));
    runs([&](const DocRun& run) { write(runXML(11, run)); });
    write(kParaEnd);
  });
  // Word requires a paragraph in every cell and treats a file without one as damaged.
  if (!any) write(paraXMLKeep({}, "", align, 11, 2, keep));
  write("</w:tc>");
}

}  // namespace

void writeTable(const DocBlock& block, const DocRows& rows, const XMLWrite& write) {
  if (rows.columns == 0) return;
  const std::size_t columns = rows.columns;
  const auto width = [&](std::size_t k) { return columnWidth(block, columns, k); };

  write("<w:tbl>" + tablePropertiesXML(block.Border == "dashed" ? "dashed" : "single"));
  write("<w:tblGrid>");
  for (std::size_t k = 0; k < columns; ++k) {
    write("<w:gridCol w:w=\"" + std::to_string(width(k)) + "\"/>");
  }
  write("</w:tblGrid>");
  // Never calls its argument, so writeCell falls back to its single empty paragraph.
  const DocParas noParagraphs = [](const auto&) {};
  std::size_t j = 0;
  rows.each([&](const DocCells& cells) {
    // The last row is left out, or the table would be tied to what follows it: of 3 rows, the
    // first two are kept with the next.
    const bool keep = block.Keep && j + 1 < rows.count;
    write("<w:tr>" + rowPropertiesXML(block, j == 0));
    std::size_t k = 0;
    cells([&](const std::string& shade, const DocParas& paras) {
      // Cells beyond the grid are dropped; `k` moves on only for a cell that is written.
      if (k < columns) writeCell(block, shade, paras, width(k++), keep, write);
    });
    // A short row is filled up with empty, unshaded cells.
    for (; k < columns; ++k) writeCell(block, "", noParagraphs, width(k), keep, write);
    write("</w:tr>");
    ++j;
  });
  write("</w:tbl>");
  // Without a paragraph between them, Word would join two tables that follow each other.
  write(paraXMLKeep({}, "", "", 6, 4, false));
}

std::string tableXML(const DocBlock& block) {
  std::string xml;
  writeTable(block, rowsOf(block.Rows), [&](std::string_view piece) { xml += piece; });
  return xml;
}
