// Tables of a Word document.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "print/docx_table.h"

namespace {

// Builds a cell of one paragraph with one run; the inner braces are the paragraph's list of runs,
// the outer ones the cell's list of paragraphs.
DocCell cell(std::string text, std::string shade = "") {
  DocRun run;
  run.Text = std::move(text);
  return DocCell{{{run}}, std::move(shade)};
}

DocBlock table(std::vector<std::vector<DocCell>> rows) {
  DocBlock b;
  b.T = "table";
  b.Rows = std::move(rows);
  return b;
}

// Returns the matches in order: the first group if the pattern has one, otherwise the whole match,
// since size() counts the match itself as well. The iterator refers to both the text and the
// expression, so re is a named object that outlives the loop. A lazy group such as (.*?) ends at
// the nearest closing tag, which suits tables that are not nested.
std::vector<std::string> all(const std::string& xml, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
  }
  return found;
}

// The XML of each row, in order.
std::vector<std::string> rows(const std::string& xml) { return all(xml, "<w:tr>(.*?)</w:tr>"); }

// A paragraph without runs, as written inside a cell, with 2 points of space after it. It is also
// used as a regular expression, which works because it holds no special characters.
const std::string kEmptyParagraph =
    "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"40\"/></w:pPr></w:p>";

// The full width is 10200 twentieths of a point and is repeated in the table, its grid and its
// cell. Cell text is 11 points, written as 22 half points. The result ends with an empty paragraph
// after the table; Word would join two tables that had no paragraph between them.
TEST(DocxTableTest, WholeTableOfOneCell) {
  DocBlock b = table({{cell("a")}});
  EXPECT_EQ(
      tableXML(b),
      "<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"10200\" w:type=\"dxa\"/><w:tblBorders>"
      "<w:top w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "<w:left w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "<w:right w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "<w:insideH w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "<w:insideV w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"9A9A9A\"/>"
      "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>"
      "<w:top w:w=\"60\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"60\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/>"
      "</w:tblCellMar></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"10200\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:cantSplit/></w:trPr>"
      "<w:tc><w:tcPr><w:tcW w:w=\"10200\" w:type=\"dxa\"/></w:tcPr>"
      "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"40\"/></w:pPr>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
      "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:rtl/></w:rPr>"
      "<w:t xml:space=\"preserve\">a</w:t></w:r></w:p>"
      "</w:tc></w:tr></w:tbl>" +
          std::string(
              "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"80\"/></w:pPr></w:p>"));
}

// With no columns there is nothing to share the width among, so the result is empty, without even
// the paragraph that otherwise follows a table.
TEST(DocxTableTest, NothingWithoutCells) {
  for (const auto& r : {std::vector<std::vector<DocCell>>{}, {{}}, {{}, {}, {}}}) {
    EXPECT_EQ(tableXML(table(r)), "") << r.size() << " empty rows";
  }
}

// The longest row sets the number of columns, here 3, so each is 10200 / 3 = 3400 wide. Shorter
// rows get empty cells at their end until every row has as many cells as the grid.
TEST(DocxTableTest, ShortRowsAreFilledWithEmptyCells) {
  const std::string xml =
      tableXML(table({{cell("a")}, {cell("b"), cell("c"), cell("d")}, {cell("e"), cell("f")}}));
  EXPECT_EQ(all(xml, "<w:gridCol w:w=\"(\\d+)\"/>"),
            (std::vector<std::string>{"3400", "3400", "3400"}));
  const auto r = rows(xml);
  ASSERT_EQ(r.size(), 3u);
  for (const auto& row : r) EXPECT_EQ(all(row, "<w:tc>").size(), 3u) << row;
  // The first row's two filled cells hold one empty paragraph each; the last row's one.
  EXPECT_EQ(all(r[0], "<w:tc><w:tcPr><w:tcW w:w=\"3400\" w:type=\"dxa\"/></w:tcPr>" +
                          kEmptyParagraph + "</w:tc>")
                .size(),
            2u);
  EXPECT_EQ(all(r[2], "<w:tc><w:tcPr><w:tcW w:w=\"3400\" w:type=\"dxa\"/></w:tcPr>" +
                          kEmptyParagraph + "</w:tc>")
                .size(),
            1u);
  // Each cell of the longest row holds a run, so none of its paragraphs is the empty one.
  EXPECT_EQ(all(r[1], kEmptyParagraph).size(), 0u);
}

TEST(DocxTableTest, ColumnWidths) {
  struct Case {
    std::vector<std::int64_t> widths;
    std::size_t columns;
    std::vector<std::string> grid;
  };
  // A width is a percentage of 10200: 50 gives 5100 and 25 gives 2550. A missing, zero or negative
  // entry takes an equal share of the whole, not of what the others leave, so {50} with three
  // columns gives 5100, 3400, 3400. The division drops the remainder: seven columns of 1457 make
  // 10199. A product too large for 64 bits stops at the largest value instead of wrapping round.
  const Case cases[] = {
      {{50}, 3, {"5100", "3400", "3400"}},
      {{}, 7, {"1457", "1457", "1457", "1457", "1457", "1457", "1457"}},
      {{0, -10, 25}, 3, {"3400", "3400", "2550"}},
      {{33, 33, 33, 99}, 3, {"3366", "3366", "3366"}},  // extra entries are not read
      {{200}, 2, {"20400", "5100"}},                    // the widths need not add up
      {{1}, 1, {"102"}},
      {{INT64_MAX}, 1, {"9223372036854775807"}},
  };
  for (const Case& c : cases) {
    DocBlock b = table({std::vector<DocCell>(c.columns, cell("x"))});
    b.Widths = c.widths;
    const std::string xml = tableXML(b);
    EXPECT_EQ(all(xml, "<w:gridCol w:w=\"(\\d+)\"/>"), c.grid) << testing::PrintToString(c.widths);
    // The table has one row, so its cell widths can be compared with the grid entry by entry.
    EXPECT_EQ(all(xml, "<w:tcW w:w=\"(\\d+)\" w:type=\"dxa\"/>"), c.grid)
        << testing::PrintToString(c.widths);
  }
}

TEST(DocxTableTest, HeadKeepHeightAndBorder) {
  DocBlock b = table({{cell("a")}, {cell("b")}, {cell("c")}});
  b.Head = true;
  b.Keep = true;
  b.Height = 20;
  b.Border = "dashed";
  const std::string xml = tableXML(b);
  const auto r = rows(xml);
  ASSERT_EQ(r.size(), 3u);
  // Twenty points in twentieths of a point; "atLeast" lets a row grow with its text.
  const std::string height = "<w:trHeight w:val=\"400\" w:hRule=\"atLeast\"/>";
  // The strings from rows() begin just after the w:tr tag, so a match at position 0 means the row
  // properties come first.
  EXPECT_EQ(r[0].rfind("<w:trPr><w:cantSplit/><w:tblHeader/>" + height + "</w:trPr>", 0), 0u);
  EXPECT_EQ(r[1].rfind("<w:trPr><w:cantSplit/>" + height + "</w:trPr>", 0), 0u);
  // Keep binds a row to the following one through the paragraphs in its cells.
  EXPECT_EQ(all(r[0], "<w:keepNext/>").size(), 1u);
  EXPECT_EQ(all(r[1], "<w:keepNext/>").size(), 1u);
  EXPECT_EQ(all(r[2], "<w:keepNext/>").size(), 0u) << "the last row is bound to nothing";
  // Four outer edges and two inner lines.
  EXPECT_EQ(all(xml, "w:val=\"dashed\"").size(), 6u);
  EXPECT_EQ(all(xml, "w:val=\"single\"").size(), 0u);
  // The paragraph after the table is never kept with the next.
  EXPECT_EQ(xml.substr(xml.find("</w:tbl>") + 8),
            "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"80\"/></w:pPr></w:p>");

  // The match is exact, case included; a border other than "dashed" is drawn as single.
  for (const char* border : {"Dashed", "dotted", ""}) {
    b.Border = border;
    EXPECT_EQ(all(tableXML(b), "w:val=\"single\"").size(), 6u) << border;
  }
  // A negative height writes no w:trHeight. Keep is still set here, which shows that it adds
  // nothing to the row properties.
  b.Height = -1;
  b.Head = false;
  EXPECT_EQ(all(tableXML(b), "<w:trPr><w:cantSplit/></w:trPr>").size(), 3u);
}

TEST(DocxTableTest, CellShadeCenterAndParagraphs) {
  // Two paragraphs without runs; both are written, so the cell is not reduced to one.
  DocCell several{{{}, {}}, "d9e2f3"};
  DocBlock b = table({{cell("a", "D9E2F3"), cell("b", "#D9E2F3"), several}});
  // Centring works both ways: w:vAlign on the cell, and w:jc on its paragraphs, including those
  // without runs.
  b.Center = true;
  const auto r = rows(tableXML(b));
  ASSERT_EQ(r.size(), 1u);
  const auto cells = all(r[0], "<w:tc>(.*?)</w:tc>");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].rfind("<w:tcPr><w:tcW w:w=\"3400\" w:type=\"dxa\"/>"
                           "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/>"
                           "<w:vAlign w:val=\"center\"/></w:tcPr>",
                           0),
            0u)
      << cells[0];
  // A shade that is not six plain hex digits is left out, while the cell itself stays.
  EXPECT_EQ(cells[1].find("w:shd"), std::string::npos);
  EXPECT_NE(cells[2].find("w:fill=\"d9e2f3\""), std::string::npos);
  EXPECT_EQ(all(cells[2], "<w:p>").size(), 2u);
  for (const auto& c : cells) EXPECT_NE(c.find("<w:jc w:val=\"center\"/>"), std::string::npos) << c;
}

}  // namespace
