#include "print/docx_table.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "print/docx_paragraph.h"
#include "print/docx_text.h"

namespace {

// Just under the text width between the page margins; also the base of the percentages.
constexpr std::int64_t kTableWidth = 10200;

std::vector<std::int64_t> columnWidths(const DocBlock& block, std::size_t columns) {
  std::vector<std::int64_t> widths(columns, kTableWidth / static_cast<std::int64_t>(columns));
  for (std::size_t i = 0; i < columns && i < block.Widths.size(); ++i) {
    // A percentage of the table width: × 10200 / 100 is exactly × 102.
    if (block.Widths[i] > 0) widths[i] = scaledSaturating(block.Widths[i], kTableWidth / 100);
  }
  return widths;
}

std::string tablePropertiesXML(std::string_view border) {
  std::string xml = "<w:tblPr><w:bidiVisual/><w:tblW w:w=\"10200\" w:type=\"dxa\"/><w:tblBorders>";
  for (std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    xml += "<w:" + std::string(side) + " w:val=\"" + std::string(border) +
           "\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>";
  }
  xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>";
  xml += "<w:top w:w=\"60\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>";
  xml += "<w:bottom w:w=\"60\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/>";
  xml += "</w:tblCellMar></w:tblPr>";
  return xml;
}

std::string rowPropertiesXML(const DocBlock& block, bool first) {
  std::string xml = "<w:trPr><w:cantSplit/>";
  if (first && block.Head) xml += "<w:tblHeader/>";
  if (block.Height > 0) {
    xml += "<w:trHeight w:val=\"" + std::to_string(scaledSaturating(block.Height, kTwipsPerPoint)) +
           "\" w:hRule=\"atLeast\"/>";
  }
  xml += "</w:trPr>";
  return xml;
}

std::string cellXML(const DocBlock& block, const DocCell& cell, std::int64_t width, bool keep) {
  std::string xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>";
  if (isHexColor(cell.Shade)) {
    xml += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + cell.Shade + "\"/>";
  }
  if (block.Center) xml += "<w:vAlign w:val=\"center\"/>";
  xml += "</w:tcPr>";
  const std::string_view align = block.Center ? "center" : "";
  for (const DocParagraph& runs : cell.Paras) xml += paraXMLKeep(runs, "", align, 11, 2, keep);
  if (cell.Paras.empty()) xml += paraXMLKeep({}, "", align, 11, 2, keep);
  xml += "</w:tc>";
  return xml;
}

}  // namespace

std::string tableXML(const DocBlock& block) {
  std::size_t columns = 0;
  for (const auto& row : block.Rows) columns = std::max(columns, row.size());
  if (columns == 0) return {};
  const std::vector<std::int64_t> widths = columnWidths(block, columns);

  std::string xml = "<w:tbl>";
  xml += tablePropertiesXML(block.Border == "dashed" ? "dashed" : "single");
  xml += "<w:tblGrid>";
  for (std::int64_t width : widths) xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  xml += "</w:tblGrid>";
  const DocCell empty;
  for (std::size_t j = 0; j < block.Rows.size(); ++j) {
    const auto& row = block.Rows[j];
    const bool keep = block.Keep && j + 1 < block.Rows.size();
    xml += "<w:tr>" + rowPropertiesXML(block, j == 0);
    for (std::size_t k = 0; k < columns; ++k) {
      xml += cellXML(block, k < row.size() ? row[k] : empty, widths[k], keep);
    }
    xml += "</w:tr>";
  }
  xml += "</w:tbl>";
  xml += paraXMLKeep({}, "", "", 6, 4, false);
  return xml;
}
