// Why this unit exists: the data document (products, sales, settings) is the hot path of every
// sale. The page posts the whole document after each change; the server only has to check that it
// is one well-formed JSON value, store exactly its bytes, and later send it back compacted and
// escaped. General JSON libraries build a tree first and run 4 to 25 times slower than a plain
// write of the same bytes, which on a register with a season of sales is a few hundred
// milliseconds per save. A single pass over the bytes is several times faster, so these two passes
// are written here, and nothing else: structured values still go through the library
// (server/json.h).
//
// The validator keeps its own stack of open containers instead of recursing, so a body nested a
// million levels deep is just a long body. The writer needs no stack at all.
#include "server/rawjson.h"

#include <array>
#include <cstring>
#include <vector>

namespace rawjson {
namespace {

using Byte = unsigned char;

constexpr bool isSpace(Byte c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
constexpr bool isDigit(Byte c) { return static_cast<unsigned>(c - '0') < 10u; }
constexpr bool isHex(Byte c) { return isDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6u; }

// How the validator treats each byte inside a string. The lead bytes of UTF-8 sequences are
// sorted by the length they announce; kTwoByte is the common case of Hebrew text.
enum StringByte : Byte { kPlain, kQuote, kBackslash, kControl, kTwoByte, kLongerByte, kNotLead };

constexpr std::array<Byte, 256> makeStringBytes() {
  std::array<Byte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = c < 0x20   ? kControl
               : c < 0x80 ? kPlain
               : c < 0xC2 ? kNotLead
               : c < 0xE0 ? kTwoByte
               : c < 0xF5 ? kLongerByte
                          : kNotLead;
  }
  table['"'] = kQuote;
  table['\\'] = kBackslash;
  return table;
}
constexpr auto kStringBytes = makeStringBytes();

const Byte* skipSpace(const Byte* p, const Byte* end) {
  while (p != end && isSpace(*p)) ++p;
  return p;
}

const Byte* skipDigits(const Byte* p, const Byte* end) {
  while (p != end && isDigit(*p)) ++p;
  return p;
}

// The end of the three- or four-byte UTF-8 sequence at p, or nullptr when it is not one by
// RFC 3629: overlong forms, surrogates encoded in UTF-8, code points past U+10FFFF and cut-off
// sequences are refused.
const Byte* skipLongUtf8(const Byte* p, const Byte* end) {
  const Byte lead = p[0];
  const std::size_t length = lead < 0xF0 ? 3 : 4;
  Byte low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return nullptr;
  for (std::size_t i = 2; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return nullptr;
  return p + length;
}

// The end of the escape that starts with the backslash at p, or nullptr. Any four hex digits are
// an escape, lone surrogates included.
const Byte* skipEscape(const Byte* p, const Byte* end) {
  if (end - p < 2) return nullptr;
  switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return p + 2;
    case 'u':
      if (end - p < 6) return nullptr;
      for (int i = 2; i < 6; ++i)
        if (!isHex(p[i])) return nullptr;
      return p + 6;
    default:
      return nullptr;
  }
}

// Each skip function below reads one piece from p and returns the position after it, or nullptr
// when the text does not hold that piece there.

// p is just past the opening quote.
const Byte* skipStringBody(const Byte* p, const Byte* end) {
  for (;;) {
    while (p != end && kStringBytes[*p] == kPlain) ++p;
    if (p == end) return nullptr;
    switch (kStringBytes[*p]) {
      case kQuote:
        return p + 1;
      case kTwoByte:
        if (end - p < 2 || (p[1] & 0xC0) != 0x80) return nullptr;
        p += 2;
        break;
      case kLongerByte:
        p = skipLongUtf8(p, end);
        break;
      case kBackslash:
        p = skipEscape(p, end);
        break;
      default:
        return nullptr;  // a control character, which must be escaped, or a stray UTF-8 byte
    }
    if (p == nullptr) return nullptr;
  }
}

// Reads as far as the number goes: at the top level "01" is the value 0 followed by other text;
// inside a container the same bytes fail at the check for a comma or a closing bracket.
const Byte* skipNumber(const Byte* p, const Byte* end) {
  if (*p == '-') ++p;
  if (p == end || !isDigit(*p)) return nullptr;
  p = *p == '0' ? p + 1 : skipDigits(p, end);
  if (p != end && *p == '.') {
    ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    p = skipDigits(p, end);
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    p = skipDigits(p, end);
  }
  return p;
}

const Byte* skipWord(const Byte* p, const Byte* end, std::string_view word) {
  if (static_cast<std::size_t>(end - p) < word.size() ||
      std::memcmp(p, word.data(), word.size()) != 0)
    return nullptr;
  return p + word.size();
}

// A value other than an object or array.
const Byte* skipScalar(const Byte* p, const Byte* end) {
  switch (*p) {
    case '"':
      return skipStringBody(p + 1, end);
    case 't':
      return skipWord(p, end, "true");
    case 'f':
      return skipWord(p, end, "false");
    case 'n':
      return skipWord(p, end, "null");
    default:
      return skipNumber(p, end);
  }
}

// A member's name and colon, and the white space up to its value.
const Byte* skipMemberName(const Byte* p, const Byte* end) {
  if (p == end || *p != '"' || !(p = skipStringBody(p + 1, end))) return nullptr;
  p = skipSpace(p, end);
  if (p == end || *p != ':') return nullptr;
  return skipSpace(p + 1, end);
}

// The closing bracket of each opening one: ']' is '[' + 2 and '}' is '{' + 2.
constexpr Byte closing(Byte open) { return static_cast<Byte>(open + 2); }

// After a value inside the containers in `open`: closes those that end here and steps past a
// comma to the start of the next value. Returns nullptr on anything else, and p unchanged when
// `open` is empty.
const Byte* skipToNextValue(const Byte* p, const Byte* end, std::vector<Byte>& open) {
  while (!open.empty()) {
    p = skipSpace(p, end);
    if (p == end) return nullptr;
    if (*p == ',')
      return open.back() == '[' ? skipSpace(p + 1, end)
                                : skipMemberName(skipSpace(p + 1, end), end);
    if (*p != closing(open.back())) return nullptr;
    ++p;
    open.pop_back();
  }
  return p;
}

// One whole value starting at p (no white space before it).
const Byte* skipValue(const Byte* p, const Byte* end) {
  std::vector<Byte> open;  // the containers entered and not yet closed: '[' or '{'
  do {
    if (p == end) return nullptr;
    const Byte c = *p;
    if (c == '[' || c == '{') {
      p = skipSpace(p + 1, end);
      if (p == end) return nullptr;
      if (*p != closing(c)) {
        open.push_back(c);
        if (c == '{' && !(p = skipMemberName(p, end))) return nullptr;
        continue;
      }
      ++p;
    } else if (!(p = skipScalar(p, end))) {
      return nullptr;
    }
    if (!(p = skipToNextValue(p, end, open))) return nullptr;
  } while (!open.empty());
  return p;
}

// Bytes that end a plain run in the compact writer, outside and inside strings.
constexpr std::array<bool, 256> makeOutsideStops() {
  std::array<bool, 256> table{};
  table[' '] = table['\n'] = table['\r'] = table['\t'] = table['"'] = true;
  return table;
}
constexpr std::array<bool, 256> makeInsideStops() {
  std::array<bool, 256> table{};
  table['"'] = table['\\'] = table['<'] = table['>'] = table['&'] = table[0xE2] = true;
  return table;
}
constexpr auto kOutsideStops = makeOutsideStops();
constexpr auto kInsideStops = makeInsideStops();

// The escape that replaces the character at p, with its length in the text; none when the
// character stays (p is inside a string, at one of kInsideStops other than a quote or backslash).
std::string_view replacementAt(const Byte* p, const Byte* end, std::size_t& length) {
  length = 1;
  switch (*p) {
    case '<':
      return "\\u003c";
    case '>':
      return "\\u003e";
    case '&':
      return "\\u0026";
  }
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
  if (end - p < 3 || p[1] != 0x80 || (p[2] != 0xA8 && p[2] != 0xA9)) return {};
  length = 3;
  return p[2] == 0xA8 ? "\\u2028" : "\\u2029";
}

}  // namespace

std::optional<Extent> firstValue(std::string_view text) {
  const auto* base = reinterpret_cast<const Byte*>(text.data());
  const Byte* const end = base + text.size();
  const Byte* begin = base;
  if (text.size() >= 3 && begin[0] == 0xEF && begin[1] == 0xBB && begin[2] == 0xBF) begin += 3;
  begin = skipSpace(begin, end);
  const Byte* const valueEnd = skipValue(begin, end);
  if (valueEnd == nullptr) return std::nullopt;
  return Extent{static_cast<std::size_t>(begin - base), static_cast<std::size_t>(valueEnd - base)};
}

void appendCompact(std::string& out, std::string_view json) {
  out.reserve(out.size() + json.size());
  const auto* p = reinterpret_cast<const Byte*>(json.data());
  const Byte* const end = p + json.size();
  const Byte* run = p;  // the start of the bytes not yet copied
  auto copyRun = [&](const Byte* upTo) {
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(upTo - run));
  };
  bool inString = false;
  while (p != end) {
    if (!inString) {
      while (p != end && !kOutsideStops[*p]) ++p;
      if (p == end) break;
      if (*p == '"') {
        inString = true;
        ++p;
        continue;
      }
      copyRun(p);
      p = skipSpace(p, end);
      run = p;
      continue;
    }
    while (p != end && !kInsideStops[*p]) ++p;
    if (p == end) break;
    if (*p == '"') {
      inString = false;
      ++p;
    } else if (*p == '\\') {
      p += end - p >= 2 ? 2 : 1;  // the escaped byte never ends the string or needs escaping
    } else {
      std::size_t length = 0;
      const std::string_view replacement = replacementAt(p, end, length);
      if (!replacement.empty()) {
        copyRun(p);
        out.append(replacement);
        run = p + length;
      }
      p += length;
    }
  }
  copyRun(end);
}

std::string compact(std::string_view json) {
  std::string out;
  appendCompact(out, json);
  return out;
}

}  // namespace rawjson
