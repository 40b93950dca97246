#pragma once
// The JSON library as the oracle for the raw reader and writer. Where it departs from the grammar
// the texts are left out of the comparisons: it refuses escapes of lone UTF-16 surrogates (the raw
// reader accepts them on purpose), skips a leading byte order mark (the raw reader refuses it, as
// no white space of the grammar), stops at a NUL byte as at the end, and builds no value from a
// number beyond the range of a double (its grammar check alone accepts one); and it compares and
// copies trees by recursion, so deeply nested texts would overflow the oracle's own stack.
#include <cctype>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

inline bool hasSurrogateEscape(std::string_view text) {
  for (std::size_t at = text.find("\\u"); at != std::string_view::npos;
       at = text.find("\\u", at + 1)) {
    if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 3])));
      if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
    }
  }
  return false;
}

// An exponent of three digits or more, or a run of 300 digits: a number that may not fit a double.
inline bool mayOverflow(std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    run = std::isdigit(static_cast<unsigned char>(text[i])) ? run + 1 : 0;
    if (run >= 300) return true;
    if (text[i] != 'e' && text[i] != 'E') continue;
    std::size_t at = i + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    while (at + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[at + digits])))
      ++digits;
    if (digits >= 3) return true;
  }
  return false;
}

inline bool mayNestDeep(std::string_view text) {
  std::size_t opens = 0;
  for (char c : text) opens += c == '[' || c == '{';
  return opens > 400;
}

inline bool oracleSkips(std::string_view text) {
  return hasSurrogateEscape(text) || text.starts_with("\xEF\xBB\xBF") ||
         text.find('\0') != std::string_view::npos || mayOverflow(text) || mayNestDeep(text);
}

inline bool oracleAccepts(std::string_view text) { return nlohmann::json::accept(text); }

inline std::optional<nlohmann::json> oracleParse(std::string_view text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}
