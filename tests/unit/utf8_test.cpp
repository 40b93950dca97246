// The two strictnesses of the UTF-8 decoder.
#include <gtest/gtest.h>

#include <string>

#include "server/utf8.h"

namespace {

TEST(DecodeUtf8, StrictRefusesWhatFormOnlyTakes) {
  struct Case {
    std::string in;
    std::size_t strict, formOnly;  // the lengths decoded
    char32_t code;                 // the code point of a decoded sequence
  } cases[] = {
      {"a", 1, 1, U'a'},
      {"\xD7\x90", 2, 2, 0x5D0},
      {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
      {"\xC0\xBC", 0, 2, U'<'},              // overlong
      {"\xED\xA0\x80", 0, 3, 0xD800},        // a surrogate
      {"\xF7\xBF\xBF\xBF", 0, 4, 0x1FFFFF},  // past U+10FFFF
      {"\xE2\x80", 0, 0, 0},                 // cut short
      {"\xE2\x28\xA1", 0, 0, 0},             // a continuation byte missing
      {"\x80", 0, 0, 0},
      {"\xF8\x88\x80\x80\x80", 0, 0, 0},  // five bytes
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(decodeUtf8(c.in, code), c.strict) << c.in;
    if (c.strict) {
      EXPECT_EQ(code, c.code) << c.in;
    }
    code = 0;
    EXPECT_EQ(decodeUtf8(c.in, code, Utf8Check::FormOnly), c.formOnly) << c.in;
    if (c.formOnly) {
      EXPECT_EQ(code, c.code) << c.in;
    }
  }
}

}  // namespace
