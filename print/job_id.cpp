#include "print/job_id.h"

#include "platform/platform.h"

std::string hexText(const unsigned char* bytes, std::size_t count) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

std::optional<std::string> newID() {
  unsigned char bytes[10];
  if (!platform::randomBytes(bytes, sizeof bytes)) return std::nullopt;
  return hexText(bytes, sizeof bytes);
}
