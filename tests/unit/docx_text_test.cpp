// Text on its way into the Word document's XML, and the colour check.
#include <gtest/gtest.h>

#include <string>

#include "print/docx_text.h"

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(DocxTextTest, XmlTextEscapes) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain שלום 😀", "plain שלום 😀"},
      {"a<b & \"c\" 'd' >", "a&lt;b &amp; &#34;c&#34; &#39;d&#39; &gt;"},
      {"\t\n\r", "&#x9;&#xA;&#xD;"},
      {"&amp;", "&amp;amp;"},  // already escaped text is escaped again
      {"</w:t><w:t>", "&lt;/w:t&gt;&lt;w:t&gt;"},
      // Control characters XML 1.0 forbids, and the two non-characters at the end of the BMP.
      {std::string("a\0b", 3), "a" + kFFFD + "b"},
      {"\x01\x08\x0B\x0C\x1F", kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", kFFFD + kFFFD},
      {"\xEF\xBF\xBD", kFFFD},                   // a real U+FFFD stays one
      {"\x7F\xC2\x85", "\x7F\xC2\x85"},          // DEL and NEL are allowed
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
      // Invalid UTF-8: every byte that starts no valid sequence becomes one U+FFFD.
      {"a\xFFz", "a" + kFFFD + "z"},
      {"\xC3", kFFFD},                                      // cut short at the end
      {"\xC3(", kFFFD + "("},                               // cut short by another character
      {"\xC0\xAF", kFFFD + kFFFD},                          // overlong "/"
      {"\xED\xA0\xBD", kFFFD + kFFFD + kFFFD},              // an encoded (lone) surrogate
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // past U+10FFFF
      {"\x80<", kFFFD + "&lt;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xmlText(c.in), c.out) << "input: " << testing::PrintToString(c.in);
}

TEST(DocxTextTest, HexColor) {
  for (const char* good : {"7A7A86", "ffffff", "000000", "aBcDeF"})
    EXPECT_TRUE(isHexColor(good)) << good;
  for (const char* bad :
       {"", "#7A7A86", "red", "7A7A8", "7A7A860", "7A7A8G", " 7A7A8", "7A7A86\n"}) {
    EXPECT_FALSE(isHexColor(bad)) << bad;
  }
}

}  // namespace
