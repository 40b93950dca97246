#pragma once
// UTF-8 by RFC 3629, for text that comes from outside.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

// How much of RFC 3629 a decoded sequence has to meet.
enum class Utf8Check {
  Strict,    // overlong forms, encoded surrogates and code points past U+10FFFF are refused
  FormOnly,  // only the lead and continuation bytes are checked: what a name is cut at
};

// What utf8Length gives when `text` ends inside a sequence that is valid as far as it goes, or
// before any sequence: the next bytes of a text read in parts decide.
inline constexpr std::size_t kUtf8Cut = static_cast<std::size_t>(-1);

// The length of the valid UTF-8 sequence at the start of `text`; 0 when the bytes there start
// none, or kUtf8Cut. All of the rules are here: defined inline, as the JSON scanner's hot loop
// takes one step of it per character that is not ASCII.
constexpr std::size_t utf8Length(std::string_view text, Utf8Check check = Utf8Check::Strict) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const bool strict = check == Utf8Check::Strict;
  // Two bytes first: Hebrew letters are. Strict refuses the leads C0 and C1, which can only start
  // overlong forms.
  const unsigned char firstTwo = strict ? 0xC2 : 0xC0;
  const auto isTwoByteLead = [&](unsigned char b) {
    return static_cast<unsigned char>(b - firstTwo) < 0xE0 - firstTwo;
  };
  if (text.size() >= 2 && isTwoByteLead(byte(0))) return (byte(1) & 0xC0) == 0x80 ? 2 : 0;
  if (text.empty()) return kUtf8Cut;
  const unsigned char lead = byte(0);
  if (isTwoByteLead(lead)) return kUtf8Cut;
  if (lead < 0x80) return 1;
  // The range of the second byte: where Strict narrows it, it refuses the overlong forms
  // (E0 80-9F, F0 80-8F), the encoded surrogates (ED A0-BF) and what lies past U+10FFFF (F4 90-BF,
  // F5-F7).
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead < 0xE0) {
    return 0;  // a continuation byte, or with Strict C0 or C1
  } else if (lead < 0xF0) {
    if (strict && lead == 0xE0) low = 0xA0;
    if (strict && lead == 0xED) high = 0x9F;
    length = 3;
  } else if (lead < 0xF8) {
    if (strict && lead > 0xF4) return 0;
    if (strict && lead == 0xF0) low = 0x90;
    if (strict && lead == 0xF4) high = 0x8F;
    length = 4;
  } else {
    return 0;
  }
  if (text.size() < 2) return kUtf8Cut;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (i == text.size()) return kUtf8Cut;
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The length of the valid UTF-8 sequence at the start of `text` and its code point; length 0
// when the first byte starts none (cut sequences included, and with Strict the forms it refuses).
std::size_t decodeUtf8(std::string_view text, char32_t& code, Utf8Check check = Utf8Check::Strict);

void appendUtf8(std::string& out, char32_t code);

// White space as Unicode defines it (the White_Space property).
bool isUnicodeSpace(char32_t code);

// The text without the Unicode white space at either end.
std::string_view trimUnicodeSpace(std::string_view text);

// The text with every byte that starts no valid sequence replaced by U+FFFD; nullopt when the
// text is valid already, so that valid text is never copied.
std::optional<std::string> repairedUtf8(std::string_view text);
