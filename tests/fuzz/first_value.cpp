// The first-value reader against the JSON library: what it finds is one value the library reads
// alike, and a text that is one value to the library is found whole.
#include <string_view>

#include "oracle.h"
#include "tests/fuzz/check.h"
#include "text/rawjson.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (oracleSkips(text)) return 0;
  auto extent = rawjson::firstValue(text);
  bool whole = oracleAccepts(text);
  if (extent) {
    FUZZ_CHECK(extent->begin < extent->end && extent->end <= text.size());
    std::string_view found = text.substr(extent->begin, extent->end - extent->begin);
    FUZZ_CHECK(oracleAccepts(found));
    auto a = oracleParse(found), b = oracleParse(text);
    if (whole && a && b) FUZZ_CHECK(*a == *b);
  }
  if (whole) {
    FUZZ_CHECK(extent.has_value());
    // Only white space may follow the value when the whole text is that value.
    for (char c : text.substr(extent->end))
      FUZZ_CHECK(c == ' ' || c == '\t' || c == '\n' || c == '\r');
  }
  return 0;
}
