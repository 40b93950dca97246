#include "app/token.h"

#include <cstdlib>

#include "platform/platform.h"

std::string newToken() {
  static constexpr char hex[] = "0123456789abcdef";
  unsigned char bytes[24];
  // Without a random source the page's token could be guessed; no register should run then.
  if (!platform::randomBytes(bytes, sizeof bytes)) std::abort();
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

const std::string& sessionToken() {
  static const std::string token = newToken();
  return token;
}
