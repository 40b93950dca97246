/*
 * Writes bytes as hexadecimal text through a digit table, and feeds random bytes through the same
 * conversion.
 */
#include "platform/hex.h"

#include <vector>

#include "platform/platform.h"

namespace platform {

std::string hexText(const unsigned char* bytes, std::size_t count) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // The byte 0xAF gives 10 and then 15, so "af".
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

std::optional<std::string> randomHex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (!randomBytes(bytes.data(), count)) return std::nullopt;
  return hexText(bytes.data(), count);
}

}  // namespace platform
