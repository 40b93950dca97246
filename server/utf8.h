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
