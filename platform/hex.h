#pragma once
// Hexadecimal text: bytes as lower-case digits (the names and ids made from the random source),
// and the digits read back, wherever a text holds them.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Two lower-case digits per byte, high half first.
std::string hexText(const unsigned char* bytes, std::size_t count);

// `count` bytes of the cryptographic random source as hexText; nullopt when that source failed.
std::optional<std::string> randomHex(std::size_t count);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `c` is one of the digits that hexText writes.
constexpr bool isHexTextDigit(char c) { return hexDigit(c) >= 0 && !(c >= 'A' && c <= 'F'); }

}  // namespace platform
