// The two strictnesses of the UTF-8 decoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/utf8.h"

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

// Every code point, and every proper start of its encoding: a text read in parts may end there.
TEST(Utf8Length, TakesEveryCodePointAndWaitsForTheRestOfACutOne) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    std::string bytes;
    appendUtf8(bytes, code);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    ASSERT_EQ(utf8Length(bytes), surrogate ? 0 : bytes.size())
        << std::hex << static_cast<unsigned>(code);
    ASSERT_EQ(utf8Length(bytes, Utf8Check::FormOnly), bytes.size())
        << std::hex << static_cast<unsigned>(code);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      const std::string_view start = std::string_view(bytes).substr(0, cut);
      ASSERT_EQ(utf8Length(start), surrogate && cut == 2 ? 0 : kUtf8Cut)
          << std::hex << static_cast<unsigned>(code);
      ASSERT_EQ(utf8Length(start, Utf8Check::FormOnly), kUtf8Cut)
          << std::hex << static_cast<unsigned>(code);
    }
  }
}

// Strict takes a sequence only as the shortest form of a code point that is neither a surrogate
// nor past U+10FFFF; the first two bytes decide, whatever continuation bytes follow.
TEST(Utf8Length, StrictTakesOnlyTheShortestFormOfACodePoint) {
  for (int first = 0x80; first < 0x100; ++first) {
    for (int second = 0; second < 0x100; ++second) {
      const std::string bytes = {static_cast<char>(first), static_cast<char>(second), '\x80',
                                 '\x80'};
      const std::size_t length = utf8Length(bytes);
      char32_t code = 0;
      const std::size_t form = decodeUtf8(bytes, code, Utf8Check::FormOnly);
      std::string shortest;
      if (form > 0) appendUtf8(shortest, code);
      const bool allowed = form > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                           shortest == bytes.substr(0, form);
      ASSERT_EQ(length, allowed ? form : 0) << std::hex << first << " " << second;
    }
  }
}

// Where a cut text already shows the fault, it is refused at once: more bytes cannot mend it.
TEST(Utf8Length, RefusesACutTextThatCannotBecomeValid) {
  struct Case {
    std::string_view in;
    std::size_t strict, formOnly;
  } cases[] = {
      {"", kUtf8Cut, kUtf8Cut},
      {"\xE0\x80", 0, kUtf8Cut},  // overlong
      {"\xED\xBF", 0, kUtf8Cut},  // a surrogate
      {"\xF4\x90", 0, kUtf8Cut},  // past U+10FFFF
      {"\xF5", 0, kUtf8Cut},
      {"\xC1", 0, kUtf8Cut},
      {"\xE2\x28", 0, 0},  // a continuation byte missing
      {"\xF0\x9F\x28", 0, 0},
      {"\xBF", 0, 0},
      {"\xF8", 0, 0},
      {"\xFF\x80", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8Length(c.in), c.strict) << c.in;
    EXPECT_EQ(utf8Length(c.in, Utf8Check::FormOnly), c.formOnly) << c.in;
  }
}

}  // namespace
