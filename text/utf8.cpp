/*
 * Turns UTF-8 bytes into code points and back, and trims or repairs whole texts with the same
 * decoder. decodeUtf8 takes every validity decision from utf8Length and reports a cut sequence as
 * 0, so trimming and repair treat a character broken off at the end as invalid. No state is kept
 * between calls.
 */
#include "text/utf8.h"

std::size_t decodeUtf8(std::string_view text, char32_t& code, Utf8Check check) {
  const std::size_t len = utf8Length(text, check);
  // `code` stays unwritten here, so callers must look at the length first.
  if (len == 0 || len == kUtf8Cut) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // E2 80 A8: the lead leaves 2, then 2 << 6 | 0 is 0x80, and 0x80 << 6 | 0x28 is U+2028.
  code = byte(0) & kLeadBits[len];
  for (std::size_t k = 1; k < len; ++k) code = code << 6 | (byte(k) & 0x3F);
  return len;
}

void appendUtf8(std::string& out, char32_t code) {
  auto put = [&](unsigned value) { out += static_cast<char>(value); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6);
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12);
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18);
    put(0x80 | (code >> 12 & 0x3F));
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

bool isUnicodeSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

namespace {

// The length of the white space character that `text` starts with, or with `atEnd` ends with;
// 0 when there is none. Every such character takes at most three bytes.
std::size_t spaceLength(std::string_view text, bool atEnd) {
  char32_t code = 0;
  if (!atEnd) {
    std::size_t len = decodeUtf8(text, code);
    return len > 0 && isUnicodeSpace(code) ? len : 0;
  }
  // Requiring the decoded length to equal `len` makes the character end exactly where the text
  // does. For E3 80 80 the tails of one and two bytes decode to 0, and the third try finds U+3000.
  for (std::size_t len = 1; len <= 3 && len <= text.size(); ++len) {
    if (decodeUtf8(text.substr(text.size() - len), code) == len && isUnicodeSpace(code)) return len;
  }
  return 0;
}

}  // namespace

std::string_view trimUnicodeSpace(std::string_view text) {
  while (std::size_t n = spaceLength(text, false)) text.remove_prefix(n);
  while (std::size_t n = spaceLength(text, true)) text.remove_suffix(n);
  return text;
}

namespace {

// Where the first byte that starts no valid sequence stands; the text's size when there is none.
std::size_t firstInvalid(std::string_view text, std::size_t from) {
  char32_t code = 0;
  while (from < text.size()) {
    if (static_cast<unsigned char>(text[from]) < 0x80) {
      ++from;
      continue;
    }
    std::size_t len = decodeUtf8(text.substr(from), code);
    if (len == 0) return from;
    from += len;
  }
  return from;
}

}  // namespace

std::optional<std::string> repairedUtf8(std::string_view text) {
  std::size_t bad = firstInvalid(text, 0);
  if (bad == text.size()) return std::nullopt;
  std::string out;
  // One bad byte becomes three, so a single repair fits without growing.
  out.reserve(text.size() + 2);
  std::size_t from = 0;
  while (bad < text.size()) {
    out.append(text, from, bad - from);
    out += kReplacementChar;
    // Only one byte is skipped, so E2 80 before an "A" gives two replacement characters and keeps
    // the "A".
    from = bad + 1;
    bad = firstInvalid(text, from);
  }
  out.append(text, from);
  return out;
}
