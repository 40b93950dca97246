// The block kinds of a Word document's body.
#include <gtest/gtest.h>

#include <string>

#include "print/docx_body.h"

namespace {

DocRun text(std::string t) {
  DocRun run;
  run.Text = std::move(t);
  return run;
}

// The default single run "x" lets a test that is about the block itself leave the runs out.
DocBlock block(std::string kind, std::vector<DocRun> runs = {text("x")}) {
  DocBlock b;
  b.T = std::move(kind);
  b.Runs = std::move(runs);
  return b;
}

// The search resumes one character after each hit, so overlapping matches count too.
int count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

TEST(DocxBodyTest, BlockKinds) {
  struct Case {
    std::string kind;
    std::string expected;  // a piece of the output; empty: no output at all
  };
  // Kinds match exactly: another case, a trailing space or an unknown word gives no output instead
  // of falling back to a paragraph.
  const Case cases[] = {
      {"p", "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"120\"/></w:pPr><w:r>"},
      {"h1",
       "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:bidi/><w:spacing w:before=\"0\" "
       "w:after=\"160\"/></w:pPr>"},
      {"h2",
       "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/><w:bidi/><w:spacing w:before=\"0\" "
       "w:after=\"120\"/></w:pPr>"},
      {"break", "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:br w:type=\"page\"/></w:r></w:p>"},
      {"P", ""},
      {"p ", ""},
      {"H1", ""},
      {"table", ""},
      {"image", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string xml = blockXML(block(c.kind));
    if (c.expected.empty()) {
      EXPECT_EQ(xml, "") << "kind '" << c.kind << "'";
    } else {
      // rfind with position 0 tests for a prefix, so the runs after the expected piece are free to
      // change.
      EXPECT_EQ(xml.rfind(c.expected, 0), 0u) << "kind '" << c.kind << "': " << xml;
    }
  }
  // The heading's size sits on its runs, in half-points: 44 is 22 pt and 30 is 15 pt.
  EXPECT_NE(blockXML(block("h1")).find("<w:sz w:val=\"44\"/>"), std::string::npos);
  EXPECT_NE(blockXML(block("h2")).find("<w:sz w:val=\"30\"/>"), std::string::npos);
  // A page break drops its runs: with the default "x" it gives the same XML as with none.
  EXPECT_EQ(blockXML(block("break")), blockXML(block("break", {})));
}

TEST(DocxBodyTest, ParagraphBlockSpaceAlignAndKeep) {
  struct Case {
    std::int64_t space;
    std::string align;
    bool keep;
    std::string pPr;
  };
  const std::string spacing = "<w:spacing w:before=\"0\" w:after=";
  // Space is in points and Word counts twentieths, so 3 gives 60. Zero means the default of 120,
  // and INT64_MAX stops at the largest integer instead of wrapping. Only the exact word "center"
  // adds w:jc.
  const Case cases[] = {
      {0, "", false, "<w:bidi/>" + spacing + "\"120\"/>"},
      {3, "", false, "<w:bidi/>" + spacing + "\"60\"/>"},
      {-5, "", false, "<w:bidi/>" + spacing + "\"0\"/>"},  // Word refuses a negative space
      {INT64_MAX, "", false, "<w:bidi/>" + spacing + "\"9223372036854775807\"/>"},
      {0, "center", false, "<w:bidi/>" + spacing + "\"120\"/><w:jc w:val=\"center\"/>"},
      {0, "right", false, "<w:bidi/>" + spacing + "\"120\"/>"},
      {0, "left", false, "<w:bidi/>" + spacing + "\"120\"/>"},
      {0, "Center", false, "<w:bidi/>" + spacing + "\"120\"/>"},
      {0, "", true, "<w:keepNext/><w:bidi/>" + spacing + "\"120\"/>"},
  };
  for (const Case& c : cases) {
    DocBlock b = block("p");
    b.Space = c.space;
    b.Align = c.align;
    b.Keep = c.keep;
    // The closing tag is part of the match, so an extra property or another order of the
    // properties fails as well.
    EXPECT_EQ(blockXML(b).rfind("<w:p><w:pPr>" + c.pPr + "</w:pPr>", 0), 0u)
        << "space " << c.space << " align '" << c.align << "' keep " << c.keep;
  }
}

// If a heading heeded Space, 30 would give 600; the fixed 160 must stay. Align is the one of the
// three settings that still applies.
TEST(DocxBodyTest, HeadingsIgnoreSpaceAndKeep) {
  DocBlock b = block("h1");
  b.Space = 30;
  b.Keep = true;
  b.Align = "center";
  const std::string xml = blockXML(b);
  EXPECT_EQ(count(xml, "<w:keepNext/>"), 0);
  EXPECT_NE(xml.find("w:after=\"160\"/><w:jc w:val=\"center\"/>"), std::string::npos);
}

}  // namespace
