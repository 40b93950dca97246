// The Word document package: its entries, the fixed parts' layout, the core properties, the
// footer, and the picture numbering, also with documents built at the same time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "print/docx_package.h"
#include "tests/unit/zip_reader.h"

namespace {

using zipreader::ReadEntry;
using zipreader::readZip;
using namespace std::chrono;

// Ends in a line feed, so the declaration is always a line of its own and the root element starts
// the second.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The order counts: names() lists entries as the archive holds them, and the tests compare whole
// lists, with pictures following these seven.
const std::vector<std::string> kFixed = {
    "[Content_Types].xml", "_rels/.rels",     "word/_rels/document.xml.rels",
    "word/document.xml",   "word/styles.xml", "word/footer1.xml",
    "docProps/core.xml"};

// The last day of February in a leap year, two seconds before midnight, so a slip in the calendar
// or the rounding shows in the stamp.
const sys_seconds kTime = sys_days{2024y / 2 / 29} + 23h + 59min + 58s;

// The extra 900 ms must be cut off: rounding would stamp 23:59:59. A failed build is reported here
// and gives an empty list, so the calling test goes on and fails on the missing entries.
std::vector<ReadEntry> build(const std::string& title, const std::string& credit,
                             const std::vector<DocBlock>& blocks) {
  Result<std::string> result = makeDocxAt(title, credit, eachOf(blocks), kTime + 900ms);
  EXPECT_TRUE(result.ok()) << result.message();
  return result.ok() ? readZip(*result) : std::vector<ReadEntry>{};
}

std::string part(const std::vector<ReadEntry>& entries, const std::string& name) {
  for (const auto& e : entries) {
    if (e.name == name) return e.data;
  }
  // Unlike an ASSERT, this works in a function that returns a value; the caller goes on with an
  // empty string.
  ADD_FAILURE() << "no entry " << name;
  return {};
}

std::vector<std::string> names(const std::vector<ReadEntry>& entries) {
  std::vector<std::string> list;
  for (const auto& e : entries) list.push_back(e.name);
  return list;
}

// The text after the last line feed is always added, so n line feeds give n + 1 lines, and a text
// ending in one has an empty last line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    list.push_back(text.substr(start, end - start));
  }
  list.push_back(text.substr(start));
  return list;
}

DocRun picture(const std::string& img) {
  DocRun run;
  run.Img = img;
  return run;
}

DocBlock pictures(const std::vector<std::string>& images) {
  DocBlock b;
  b.T = "p";
  for (const auto& img : images) b.Runs.push_back(picture(img));
  return b;
}

// These hold just the opening bytes of each format: 8 for PNG, 4 for JPEG, 6 for GIF. That is
// enough because the writer stores a picture's bytes without needing a full image.
const std::string kPng = "data:image/png;base64,iVBORw0KGgo=";
const std::string kJpeg = "data:image/jpeg;base64,/9j/4A==";
const std::string kGif = "data:image/gif;base64,R0lGODlh";

TEST(DocxPackageTest, EmptyDocument) {
  const auto entries = build("", "", {});
  EXPECT_EQ(names(entries), kFixed);
  // The whole part is compared, so any change to namespaces, page size or margins shows here.
  // Lengths are in twentieths of a point: 11906 by 16838 is A4, and 850 is about 15 mm.
  EXPECT_EQ(
      part(entries, "word/document.xml"),
      kDeclaration +
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
          " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
          " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
          "<w:body><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rFoot\"/>"
          "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"850\" w:right=\"850\""
          " w:bottom=\"850\" w:left=\"850\" w:header=\"400\" w:footer=\"400\" w:gutter=\"0\"/>"
          "<w:bidi/></w:sectPr></w:body></w:document>");
  // An empty credit still has its one (empty) text run.
  EXPECT_EQ(
      part(entries, "word/footer1.xml"),
      kDeclaration +
          "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc "
          "w:val=\"center\"/></w:pPr>"
          "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
          "<w:color w:val=\"7A7A86\"/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/><w:rtl/></w:rPr>"
          "<w:t xml:space=\"preserve\"></w:t></w:r></w:p></w:ftr>");
}

TEST(DocxPackageTest, EveryPartStartsWithTheDeclarationAndKeepsItsLines) {
  // One picture is included so that the relationships part has an image line to count and check.
  const auto entries = build("t", "c", {pictures({kPng})});
  struct Case {
    std::string name;
    std::size_t lines;  // the declaration, then the root's own lines
    std::string root;   // the start of the root's start tag
  };
  const Case cases[] = {
      {"[Content_Types].xml", 1 + 10, "<Types "},
      {"_rels/.rels", 1 + 4, "<Relationships "},
      {"word/_rels/document.xml.rels", 1 + 5, "<Relationships "},
      {"word/document.xml", 1 + 1, "<w:document "},
      {"word/styles.xml", 1 + 6, "<w:styles "},
      {"word/footer1.xml", 1 + 1, "<w:ftr "},
      {"docProps/core.xml", 1 + 4, "<cp:coreProperties "},
  };
  for (const Case& c : cases) {
    const std::string text = part(entries, c.name);
    EXPECT_EQ(text.rfind(kDeclaration, 0), 0u) << c.name;
    const auto l = lines(text);
    EXPECT_EQ(l.size(), c.lines) << c.name << ":\n" << text;
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1].rfind(c.root, 0), 0u) << c.name;
    // A part of two lines has its whole root element on the second, so there is no end tag on a
    // line of its own to look for.
    if (l.size() > 2) {
      EXPECT_EQ(l.back().rfind("</", 0), 0u) << c.name << ": the end tag alone last";
    }
  }
  // Index 4 follows the declaration, the root's start tag and two fixed relationships. The Id must
  // equal the r:embed value in the body, and the Target is relative to the word folder.
  EXPECT_EQ(
      lines(part(entries, "word/_rels/document.xml.rels"))[4],
      "<Relationship Id=\"img1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/pic1.png\"/>");
}

// The line feed in the title becomes a character reference, so it can't add a line to the part.
// Both stamps show second 58, although the build time was 58.9.
TEST(DocxPackageTest, CorePropertiesEscapeTheTitleAndStampUtc) {
  const auto entries = build("Sales & \"more\"\n<today>", "", {});
  EXPECT_EQ(
      part(entries, "docProps/core.xml"),
      kDeclaration +
          "<cp:coreProperties"
          " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
          " xmlns:dcterms=\"http://purl.org/dc/terms/\""
          " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
          "<dc:title>Sales &amp; &#34;more&#34;&#xA;&lt;today&gt;</dc:title>"
          "<dc:creator>Tavrelo \u00B7 Dralen</dc:creator>\n"
          "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-02-29T23:59:58Z</dcterms:created>"
          "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-02-29T23:59:58Z</dcterms:modified>\n"
          "</cp:coreProperties>");
}

// Fractions are cut, never rounded: 999 ms before the new year still belongs to the old one.
// Single digits get a leading zero.
TEST(DocxPackageTest, UtcStamp) {
  EXPECT_EQ(utcStamp(system_clock::time_point{}), "1970-01-01T00:00:00Z");
  EXPECT_EQ(utcStamp(sys_days{2031y / 12 / 31} + 23h + 59min + 59s + 999ms),
            "2031-12-31T23:59:59Z");
  EXPECT_EQ(utcStamp(sys_days{2024y / 1 / 5} + 7h + 3min + 9s), "2024-01-05T07:03:09Z");
}

// Right-to-left text goes through as plain UTF-8; only the markup characters are escaped.
TEST(DocxPackageTest, CreditLineInTheFooter) {
  const std::string footer = part(build("", "נוצר ב-Tavrelo <x>", {}), "word/footer1.xml");
  EXPECT_NE(footer.find("<w:t xml:space=\"preserve\">נוצר ב-Tavrelo &lt;x&gt;</w:t>"),
            std::string::npos);
}

// Five pictures go in and three come out. The GIF is left out for its type, and the PNG with an
// "x" after its padding because its base64 is not valid. Neither uses up a number, so the JPEG
// that follows the GIF is pic1.
TEST(DocxPackageTest, PicturesAreNumberedInBodyOrder) {
  DocBlock heading = pictures({kGif, kJpeg});
  heading.T = "h1";
  DocBlock table;
  table.T = "table";
  // The picture in a table cell takes its number between those of the blocks before and after it.
  table.Rows = {{DocCell{{{picture(kPng)}}, ""}}};
  const auto entries = build("", "", {heading, table, pictures({kPng + "x", kPng})});
  std::vector<std::string> expected = kFixed;
  for (const char* media : {"word/media/pic1.jpg", "word/media/pic2.png", "word/media/pic3.png"}) {
    expected.push_back(media);
  }
  EXPECT_EQ(names(entries), expected);
  EXPECT_EQ(part(entries, "word/media/pic1.jpg"), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(part(entries, "word/media/pic2.png"), "\x89PNG\r\n\x1A\n");

  const std::string document = part(entries, "word/document.xml");
  std::vector<std::size_t> at;
  for (const char* embed : {"r:embed=\"img1\"", "r:embed=\"img2\"", "r:embed=\"img3\""}) {
    at.push_back(document.find(embed));
    EXPECT_NE(at.back(), std::string::npos) << embed;
  }
  // The references must stand in the body in the order of their numbers: heading, table, last
  // paragraph.
  EXPECT_LT(at[0], document.find("<w:tbl>"));
  EXPECT_LT(document.find("<w:tbl>"), at[1]);
  EXPECT_LT(at[1], at[2]);
  // A skipped picture must not leave a reference behind, since Word would find no relationship for
  // it.
  EXPECT_EQ(document.find("img4"), std::string::npos);
}

TEST(DocxPackageTest, EachDocumentStartsItsOwnList) {
  // The result is dropped on purpose: this build only has to use up pic1 and pic2, so a count kept
  // between documents would name the next picture pic3.
  build("", "", {pictures({kPng, kPng})});
  const auto entries = build("", "", {pictures({kJpeg})});
  EXPECT_EQ(names(entries).back(), "word/media/pic1.jpg");
  EXPECT_EQ(entries.size(), kFixed.size() + 1);
}

// The threads use different picture types and counts, so a number or picture that strays into the
// other document changes its list of names.
TEST(DocxPackageTest, DocumentsBuiltAtOnceEachNumberFromOne) {
  auto worker = [](const std::string& img, std::size_t count, std::vector<std::string>& failures) {
    // Many rounds give the two threads more chances to overlap. Failures are collected and checked
    // after the join, and each thread has its own list, so they need no lock.
    for (int round = 0; round < 30; ++round) {
      Result<std::string> result =
          makeDocx("", "", {pictures(std::vector<std::string>(count, img))});
      if (!result.ok()) {
        failures.push_back(result.message());
        continue;
      }
      auto got = names(readZip(*result));
      // For three PNGs the list is the seven fixed names, then pic1.png to pic3.png.
      std::vector<std::string> want = kFixed;
      const std::string ext = img == kPng ? "png" : "jpg";
      for (std::size_t n = 1; n <= count; ++n)
        want.push_back("word/media/pic" + std::to_string(n) + "." + ext);
      if (got != want) failures.push_back(testing::PrintToString(got));
    }
  };
  std::vector<std::string> failuresA, failuresB;
  // std::thread copies its arguments; std::ref is what lets the worker fill the list that is
  // checked below.
  std::thread a(worker, kPng, 3, std::ref(failuresA));
  std::thread b(worker, kJpeg, 2, std::ref(failuresB));
  a.join();
  b.join();
  EXPECT_TRUE(failuresA.empty()) << testing::PrintToString(failuresA);
  EXPECT_TRUE(failuresB.empty()) << testing::PrintToString(failuresB);
}

TEST(DocxPackageTest, ZipFailureIsTheError) {
  // 7 fixed entries and 65528 pictures pass what a ZIP without its 64-bit extension can count.
  Result<std::string> result = makeDocx("", "", {pictures(std::vector<std::string>(65528, kPng))});
  // The sum is 65535, the value that the 16-bit entry count reserves to point to the 64-bit
  // records. Every picture here is valid, so the failure comes from the packing and must reach the
  // caller as an error, not as a cut archive.
  EXPECT_FALSE(result.ok());
}

}  // namespace
