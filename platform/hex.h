#pragma once
// Bytes as lower-case hexadecimal text: the names and ids made from the random source.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Two lower-case digits per byte, high half first.
std::string hexText(const unsigned char* bytes, std::size_t count);

// `count` bytes of the cryptographic random source as hexText; nullopt when that source failed.
std::optional<std::string> randomHex(std::size_t count);

}  // namespace platform
