// Unicode white space, as names and announcement ids trim it.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

TEST(UnicodeSpace, EveryWhiteSpaceCharacterAndNothingElse) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                             0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                             0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : spaces) {
    EXPECT_TRUE(isUnicodeSpace(c)) << std::hex << static_cast<unsigned>(c);
    std::string space;
    appendUtf8(space, c);
    EXPECT_EQ(trimUnicodeSpace(space + "x" + space + "y" + space), "x" + space + "y")
        << std::hex << static_cast<unsigned>(c);
  }
  // Look-alikes that are not white space: zero width space, byte order mark, word joiner.
  for (char32_t c : {char32_t{0x08}, char32_t{0x200B}, char32_t{0xFEFF}, char32_t{0x2060}})
    EXPECT_FALSE(isUnicodeSpace(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(UnicodeSpace, TrimLeavesBrokenBytesAtTheEnds) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"\x80 a \x80", "\x80 a \x80"},
      {"a \xE2\x80", "a \xE2\x80"},  // a cut three-byte space
      {"\xC0\xA0"
       "a",
       "\xC0\xA0"
       "a"},                               // an overlong space
      {"a\xE3\x80\x80\xE3\x80\x80", "a"},  // two ideographic spaces
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // zero width space
  };
  for (const Case& c : cases) EXPECT_EQ(trimUnicodeSpace(c.in), c.want) << c.in;
}

}  // namespace
