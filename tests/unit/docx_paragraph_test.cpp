// Paragraphs and runs of a Word document.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "print/docx_paragraph.h"
#include "print/docx_picture.h"

namespace {

// The fields it leaves alone keep their defaults, so a test sets just the ones it is about.
DocRun text(std::string t) {
  DocRun run;
  run.Text = std::move(t);
  return run;
}

// Expected at the start of the properties of every text run. w:cs names the font for complex
// scripts, which is what Hebrew text is drawn with.
const std::string kFonts = "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>";

// Whole strings are compared because the WordprocessingML schema fixes the order of the elements
// inside w:pPr and w:rPr. Spacing is in twentieths of a point, so 6 becomes 120 and 8 becomes 160;
// font sizes are in half points, so 22 becomes 44.
TEST(DocxParagraphTest, ParagraphWritesItsPropertiesInOrder) {
  // With no runs a paragraph is still written, and an empty style or alignment leaves its element
  // out.
  EXPECT_EQ(paraXMLKeep({}, "", "", 12, 6, false),
            "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"120\"/></w:pPr></w:p>");
  EXPECT_EQ(paraXMLKeep({text("a")}, "Heading1", "center", 22, 8, true),
            "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:bidi/>"
            "<w:spacing w:before=\"0\" w:after=\"160\"/><w:jc w:val=\"center\"/></w:pPr>"
            "<w:r><w:rPr>" +
                kFonts +
                "<w:sz w:val=\"44\"/><w:szCs w:val=\"44\"/><w:rtl/></w:rPr>"
                "<w:t xml:space=\"preserve\">a</w:t></w:r></w:p>");
}

// The run's own size wins over the default of 12: 10 points give 20 half points. Bold and size are
// each written twice, the second time for complex scripts.
TEST(DocxParagraphTest, RunWritesItsPropertiesInOrder) {
  DocRun run = text("שלום");
  run.B = true;
  run.Color = "ff0000";
  run.Size = 10;
  EXPECT_EQ(runXML(12, run), "<w:r><w:rPr>" + kFonts +
                                 "<w:b/><w:bCs/><w:color w:val=\"ff0000\"/>"
                                 "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:rtl/></w:rPr>"
                                 "<w:t xml:space=\"preserve\">שלום</w:t></w:r>");
}

TEST(DocxParagraphTest, RunSizeFallsBackToTheParagraphDefault) {
  struct Case {
    std::int64_t size, defaultSize;
    const char* sz;
  };
  // Sizes from 1 to 96 are used and doubled; outside that range the default is doubled instead, so
  // 97 with a default of 12 gives 24. INT64_MAX would overflow if it were doubled before the range
  // check.
  const Case cases[] = {{96, 12, "192"}, {1, 12, "2"},  {97, 12, "24"},      {0, 12, "24"},
                        {-1, 12, "24"},  {0, 11, "22"}, {INT64_MAX, 9, "18"}};
  for (const Case& c : cases) {
    DocRun run = text("x");
    run.Size = c.size;
    const std::string sz = c.sz;
    EXPECT_NE(runXML(c.defaultSize, run)
                  .find("<w:sz w:val=\"" + sz + "\"/><w:szCs w:val=\"" + sz + "\"/>"),
              std::string::npos)
        << "size " << c.size;
  }
}

TEST(DocxParagraphTest, RunColorOnlyAsSixHexDigits) {
  struct Case {
    const char* color;
    const char* written;  // nullptr: no w:color
  };
  // A colour in another form is dropped, not repaired: "#7A7A86" does not lose its "#" and become
  // valid.
  const Case cases[] = {{"7A7A86", "7A7A86"}, {"abcdef", "abcdef"}, {"#7A7A86", nullptr},
                        {"red", nullptr},     {"", nullptr},        {"7A7A8", nullptr}};
  for (const Case& c : cases) {
    DocRun run = text("x");
    run.Color = c.color;
    const std::string xml = runXML(12, run);
    if (c.written) {
      EXPECT_NE(xml.find("<w:color w:val=\"" + std::string(c.written) + "\"/>"), std::string::npos)
          << c.color;
    } else {
      EXPECT_EQ(xml.find("w:color"), std::string::npos) << c.color;
    }
  }
}

TEST(DocxParagraphTest, RunTextSplitsAtLineFeedsAndIsEscaped) {
  const std::string t = "<w:t xml:space=\"preserve\">";
  struct Case {
    const char* in;
    std::string texts;
  };
  // Each line feed closes one w:t and opens another around a w:br, so a lone "\n" gives two empty
  // texts. A carriage return does not split; it is written as a character reference because an XML
  // parser would turn a raw one into a line feed.
  const Case cases[] = {
      {"", t + "</w:t>"},
      {"a\nb\nc", t + "a</w:t><w:br/>" + t + "b</w:t><w:br/>" + t + "c</w:t>"},
      {"\n", t + "</w:t><w:br/>" + t + "</w:t>"},
      {"a\r\nb", t + "a&#xD;</w:t><w:br/>" + t + "b</w:t>"},
      {"<&\"", t + "&lt;&amp;&#34;</w:t>"},
      {"</w:t></w:r><w:r>", t + "&lt;/w:t&gt;&lt;/w:r&gt;&lt;w:r&gt;</w:t>"},
  };
  for (const Case& c : cases) {
    const std::string xml = runXML(12, text(c.in));
    // Skips the 8 characters of "</w:rPr>", leaving the texts and the end of the run to compare.
    EXPECT_EQ(xml.substr(xml.find("</w:rPr>") + 8), c.texts + "</w:r>")
        << testing::PrintToString(c.in);
  }
}

TEST(DocxParagraphTest, PictureRunIgnoresTheTextFormatting) {
  // The picture list is shared state, so it is changed under the document's lock and cleared
  // before use.
  std::lock_guard<std::mutex> hold(documentLock());
  pictureList().clear();
  DocRun run = text("not written");
  run.Img = "data:image/png;base64,iVBORw0KGgo=";
  run.B = true;
  const std::string xml = runXML(12, run);
  EXPECT_EQ(xml.rfind("<w:r><w:drawing>", 0), 0u);
  EXPECT_EQ(xml.find("not written"), std::string::npos);
  EXPECT_EQ(xml.find("w:rPr"), std::string::npos);

  run.Img = "data:image/gif;base64,R0lGODlh";
  EXPECT_EQ(runXML(12, run), "") << "a picture that fails is left out, text and all";
  // The one entry is the PNG from above; the failed GIF added nothing.
  EXPECT_EQ(pictureList().size(), 1u);
  pictureList().clear();
}

}  // namespace
