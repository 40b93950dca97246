/*
 * Reduces an identifier of any JSON kind to one string. idText tests for each kind in turn, and
 * what is left over is parsed as a double and handed to numberText. That splits the number once
 * into digits and exponent, then lets plain or exponential lay the same digits out.
 */
#include "site/ad_id.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "text/rawjson.h"
#include "text/utf8.h"

namespace {

// "1.234567e+06" as its digits "1234567" and decimal exponent 6.
struct Scientific {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Scientific scientific(double value) {
  char text[64];
  // With no precision given, to_chars writes the fewest digits that read back as the same double,
  // whatever the locale. The longest such text is about 24 characters, so the buffer cannot run
  // out.
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  std::string_view all(text, static_cast<std::size_t>(end - text));
  Scientific s;
  if (all.front() == '-') {
    s.negative = true;
    all.remove_prefix(1);
  }
  std::size_t e = all.find('e');
  for (char c : all.substr(0, e))
    if (c != '.') s.digits += c;
  s.exponent = std::atoi(std::string(all.substr(e + 1)).c_str());
  return s;
}

std::string plain(const Scientific& s) {
  const std::string& d = s.digits;
  std::string out;
  if (s.exponent < 0) {
    // 1.5e-04 has the digits "15" and exponent -4, so three zeros go in: 0.00015.
    out = "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + d;
  } else {
    // Digits before the point. 1.2e+03 needs 4 and has 2, so it is padded to 1200; 1.2345e+01
    // needs 2 and is split as 12.345.
    auto whole = static_cast<std::size_t>(s.exponent) + 1;
    if (d.size() <= whole) {
      out = d + std::string(whole - d.size(), '0');
    } else {
      out = d.substr(0, whole) + "." + d.substr(whole);
    }
  }
  if (s.negative) out.insert(0, 1, '-');
  return out;
}

std::string exponential(const Scientific& s) {
  std::string out = s.digits.substr(0, 1);
  if (s.digits.size() > 1) {
    out += '.';
    out += s.digits.substr(1);
  }
  std::string power = std::to_string(s.exponent < 0 ? -s.exponent : s.exponent);
  if (power.size() < 2) power.insert(0, 1, '0');
  out += (s.exponent < 0 ? "e-" : "e+") + power;
  if (s.negative) out.insert(0, 1, '-');
  return out;
}

}  // namespace

std::string numberText(double value) {
  Scientific s = scientific(value);
  // 100000 has exponent 5 and stays plain, while 1000000 becomes 1e+06.
  return s.exponent >= -4 && s.exponent <= 5 ? plain(s) : exponential(s);
}

std::string idText(std::string_view id) {
  // The empty case has to leave here, since front() below needs a character.
  if (id.empty() || jsonNull(id)) return "";
  if (auto text = jsonString(id)) return std::string(trimUnicodeSpace(*text));
  if (auto flag = jsonBoolean(id)) return *flag ? "true" : "false";
  if (id.front() == '[' || id.front() == '{')
    return std::string(trimUnicodeSpace(rawjson::compact(id)));
  double number = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // A number out of the range of a double keeps the text it was written in.
  if (error != std::errc()) return std::string(id);
  return numberText(number);
}
