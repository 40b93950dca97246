// Version order and the announcement id's text form. newerThan is a strict order on the first
// three parts; idText is trimmed, and a number's text reads back as the same number.
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "site/ad_id.h"
#include "site/version.h"
#include "tests/fuzz/check.h"
#include "text/json.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Three version texts, one a line, then a JSON id.
  std::string_view v[3];
  for (auto& part : v) {
    std::size_t line = std::min(text.find('\n'), text.size());
    part = text.substr(0, line);
    text.remove_prefix(std::min(line + 1, text.size()));
  }
  FUZZ_CHECK(!newerThan(v[0], v[0]));
  FUZZ_CHECK(!(newerThan(v[0], v[1]) && newerThan(v[1], v[0])));
  if (newerThan(v[0], v[1]) && newerThan(v[1], v[2])) FUZZ_CHECK(newerThan(v[0], v[2]));

  auto id = JsonText::first(text);
  if (!id) return 0;
  std::string idt = idText(id->value());
  if (!idt.empty()) {
    FUZZ_CHECK(idt.front() != ' ' && idt.back() != ' ');
    FUZZ_CHECK(idt.front() != '\n' && idt.back() != '\n');
  }
  // A number within the range of a double (one out of it keeps the text it was written in).
  std::string_view written = id->value();
  double value = 0;
  bool isNumber = written.front() == '-' || (written.front() >= '0' && written.front() <= '9');
  if (isNumber &&
      std::from_chars(written.data(), written.data() + written.size(), value).ec == std::errc()) {
    std::string number = numberText(value);
    FUZZ_CHECK(std::strtod(number.c_str(), nullptr) == value);
    FUZZ_CHECK(idt == number);
  }
  return 0;
}
