#include "text/reply_form.h"

#include <array>

namespace rawjson {

namespace {

// What a byte means inside a string.
enum : unsigned char { kPlain, kQuote, kBackslash, kEscaped, kLineSeparatorLead };

constexpr std::array<unsigned char, 256> kInString = [] {
  std::array<unsigned char, 256> kinds{};
  kinds['"'] = kQuote;
  kinds['\\'] = kBackslash;
  kinds['<'] = kinds['>'] = kinds['&'] = kEscaped;
  kinds[0xE2] = kLineSeparatorLead;  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9
  return kinds;
}();

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool inReplyForm(std::string_view json) {
  const auto* p = reinterpret_cast<const unsigned char*>(json.data());
  const auto* end = p + json.size();
  while (p < end) {
    const unsigned char c = *p++;
    if (isSpace(c)) return false;
    if (c != '"') continue;
    // A string, to its closing quote; most of its bytes are plain.
    for (;;) {
      while (p < end && kInString[*p] == kPlain) ++p;
      if (p == end) return true;
      switch (kInString[*p++]) {
        case kQuote:
          break;
        case kBackslash:
          ++p;  // the escaped character, a quote or a backslash among them
          continue;
        case kEscaped:
          return false;
        default:
          if (end - p >= 2 && p[0] == 0x80 && (p[1] == 0xA8 || p[1] == 0xA9)) return false;
          continue;
      }
      break;
    }
  }
  return true;
}

}  // namespace rawjson
