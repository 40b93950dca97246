// The compact writer: its output is one value equal to the input, with no white space outside
// strings and none of the five characters that the reply form escapes.
#include <string>
#include <string_view>

#include "oracle.h"
#include "tests/fuzz/check.h"
#include "text/rawjson.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto extent = rawjson::firstValue(text);
  if (!extent) return 0;
  std::string_view value = text.substr(extent->begin, extent->end - extent->begin);
  std::string out = rawjson::compact(value);

  auto again = rawjson::firstValue(out);
  FUZZ_CHECK(again && again->begin == 0 && again->end == out.size());
  FUZZ_CHECK(rawjson::compact(out) == out);
  FUZZ_CHECK(out.find_first_of("<>&\n\r\t") == std::string::npos);
  FUZZ_CHECK(out.find("\xE2\x80\xA8") == std::string::npos);
  FUZZ_CHECK(out.find("\xE2\x80\xA9") == std::string::npos);
  if (!oracleSkips(value)) {
    FUZZ_CHECK(oracleAccepts(out));
    auto before = oracleParse(value);
    auto after = oracleParse(out);
    if (before) FUZZ_CHECK(after && *before == *after);
  }
  return 0;
}
