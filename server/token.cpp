#include "server/token.h"

#include <cstdlib>
#include <optional>

#include "platform/hex.h"

std::string newToken() {
  std::optional<std::string> token = platform::randomHex(24);
  // Without a random source the page's token could be guessed; no register should run then.
  if (!token) std::abort();
  return *token;
}

const std::string& sessionToken() {
  static const std::string token = newToken();
  return token;
}
