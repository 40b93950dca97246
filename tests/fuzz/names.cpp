// File names for the user: safeName leaves no character a file name may not hold, keeps valid
// text valid, and never hands back nothing; freePath finds the first name not taken.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "store/names.h"
#include "tests/fuzz/check.h"

namespace {

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

const std::string& folder() {
  static const std::string dir = [] {
    std::string d =
        (std::filesystem::temp_directory_path() / ("fuzz-names-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view name(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string clean = safeName(name, "Tavrelo");

  FUZZ_CHECK(!clean.empty());
  FUZZ_CHECK(clean.find_first_of("<>:\"/\\|?*") == std::string::npos);
  for (char c : clean) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  FUZZ_CHECK(clean.front() != ' ');
  FUZZ_CHECK(clean.find("  ") == std::string::npos);
  if (validUtf8(name)) {
    FUZZ_CHECK(validUtf8(clean));
    FUZZ_CHECK(codePoints(clean) <= 60);
    // Trailing dots and spaces go; only the cut at 60 may leave one last.
    if (codePoints(clean) < 60) FUZZ_CHECK(clean.back() != '.' && clean.back() != ' ');
  }

  // The first `taken` candidates exist; freePath must name the next one.
  int taken = data[0] % 4;
  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  std::string expected;
  for (int i = 1; i <= taken + 1; ++i) {
    std::string file = i == 1 ? clean + ".csv" : clean + " (" + std::to_string(i) + ").csv";
    expected = platform::joinPath(folder(), file);
    if (i <= taken) FUZZ_CHECK(platform::writeFileSynced(expected, "x").ok());
  }
  auto path = freePath(folder(), clean, ".csv");
  FUZZ_CHECK(path && *path == expected);
  return 0;
}
