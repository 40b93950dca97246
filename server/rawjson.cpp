// Why this unit exists: the data document (products, sales, settings) is the hot path of every
// sale. The page posts the whole document after each change; the server only has to check that it
// is one well-formed JSON value, store exactly its bytes, and later send it back compacted and
// escaped. General JSON libraries build a tree first and run 4 to 25 times slower than a plain
// write of the same bytes, which on a register with a season of sales is tens of milliseconds per
// save. One pass over the bytes costs a few memcpy's worth, so these two passes are written here,
// and nothing else: structured values still go through the library (server/json.h).
//
// Both passes are loops over a pointer with their own stack, never recursion: a body nested a
// million levels deep is just a long body.
#include "server/rawjson.h"

#include <array>
#include <cstring>
#include <vector>

namespace rawjson {
namespace {

using Byte = unsigned char;

constexpr bool isSpace(Byte c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
constexpr bool isDigit(Byte c) { return static_cast<unsigned>(c - '0') < 10u; }
constexpr bool isHex(Byte c) {
  return isDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6u;
}

// How the validator treats each byte inside a string.
enum StringByte : Byte { kPlain, kQuote, kBackslash, kControl, kMultiByte };

constexpr std::array<Byte, 256> makeStringBytes() {
  std::array<Byte, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 ? kControl : c >= 0x80 ? kMultiByte : kPlain;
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

// The length of the UTF-8 sequence at p, or 0 when it is not one by RFC 3629: overlong forms,
// surrogates encoded in UTF-8, code points past U+10FFFF and cut-off sequences are refused.
std::size_t utf8Length(const Byte* p, const Byte* end) {
  const Byte lead = p[0];
  std::size_t length = 0;
  Byte low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return length;
}

// The end of the escape that starts with the backslash at p, or nullptr. Any four hex digits are
// an escape, lone surrogates included.
const Byte* skipEscape(const Byte* p, const Byte* end) {
  if (end - p < 2) return nullptr;
  switch (p[1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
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

class Validator {
 public:
  Validator(const Byte* begin, const Byte* end) : p_(begin), end_(end) {}

  // Reads one value starting at the current position; on success the position is just past it.
  bool readValue();
  const Byte* position() const { return p_; }

 private:
  enum class After { kFailed, kAnotherValue, kDone };

  bool openContainer(Byte open, bool& opened);
  After afterValue();
  bool memberName();
  bool scalar();
  bool string();
  bool number();
  bool literal(const char* word, std::size_t length);

  const Byte* p_;
  const Byte* end_;
  std::vector<Byte> open_;  // the containers entered and not yet closed: '[' or '{'
};

bool Validator::readValue() {
  for (;;) {
    // Here a value must start at p_, white space already skipped.
    if (p_ == end_) return false;
    if (*p_ == '[' || *p_ == '{') {
      bool opened = false;
      if (!openContainer(*p_, opened)) return false;
      if (opened) continue;
    } else if (!scalar()) {
      return false;
    }
    switch (afterValue()) {
      case After::kFailed: return false;
      case After::kDone: return true;
      case After::kAnotherValue: break;
    }
  }
}

// Steps into a container; an empty one is read whole and leaves `opened` false.
bool Validator::openContainer(Byte open, bool& opened) {
  p_ = skipSpace(p_ + 1, end_);
  if (p_ == end_) return false;
  if (*p_ == (open == '[' ? ']' : '}')) {
    ++p_;
    return true;
  }
  open_.push_back(open);
  opened = true;
  return open == '[' || memberName();
}

// After a value: closes the containers that end here and steps past a comma to the next value.
Validator::After Validator::afterValue() {
  for (;;) {
    if (open_.empty()) return After::kDone;
    p_ = skipSpace(p_, end_);
    if (p_ == end_) return After::kFailed;
    const Byte inside = open_.back();
    if (*p_ == ',') {
      p_ = skipSpace(p_ + 1, end_);
      return inside == '[' || memberName() ? After::kAnotherValue : After::kFailed;
    }
    if (*p_ != (inside == '[' ? ']' : '}')) return After::kFailed;
    ++p_;
    open_.pop_back();
  }
}

// A member's name and colon; leaves p_ at the start of its value.
bool Validator::memberName() {
  if (p_ == end_ || *p_ != '"' || !string()) return false;
  p_ = skipSpace(p_, end_);
  if (p_ == end_ || *p_ != ':') return false;
  p_ = skipSpace(p_ + 1, end_);
  return true;
}

bool Validator::scalar() {
  switch (*p_) {
    case '"': return string();
    case 't': return literal("true", 4);
    case 'f': return literal("false", 5);
    case 'n': return literal("null", 4);
    default: return number();
  }
}

bool Validator::string() {
  const Byte* p = p_ + 1;
  const Byte* const end = end_;
  for (;;) {
    while (p != end && kStringBytes[*p] == kPlain) ++p;
    if (p == end) return false;
    switch (kStringBytes[*p]) {
      case kQuote:
        p_ = p + 1;
        return true;
      case kBackslash:
        p = skipEscape(p, end);
        if (p == nullptr) return false;
        break;
      case kMultiByte: {
        const std::size_t length = utf8Length(p, end);
        if (length == 0) return false;
        p += length;
        break;
      }
      default:
        return false;  // a control character, which must be escaped
    }
  }
}

// Reads as far as the number goes: at the top level "01" is the value 0 followed by other text,
// inside a container the same bytes fail at the following comma check.
bool Validator::number() {
  const Byte* p = p_;
  if (*p == '-') ++p;
  if (p == end_ || !isDigit(*p)) return false;
  p = *p == '0' ? p + 1 : skipDigits(p, end_);
  if (p != end_ && *p == '.') {
    ++p;
    if (p == end_ || !isDigit(*p)) return false;
    p = skipDigits(p, end_);
  }
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !isDigit(*p)) return false;
    p = skipDigits(p, end_);
  }
  p_ = p;
  return true;
}

bool Validator::literal(const char* word, std::size_t length) {
  if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0)
    return false;
  p_ += length;
  return true;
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
    case '<': return "\\u003c";
    case '>': return "\\u003e";
    case '&': return "\\u0026";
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
  const Byte* p = base;
  if (text.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  p = skipSpace(p, end);
  Validator validator(p, end);
  if (!validator.readValue()) return std::nullopt;
  return Extent{static_cast<std::size_t>(p - base),
                static_cast<std::size_t>(validator.position() - base)};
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
