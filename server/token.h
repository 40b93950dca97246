#pragma once
#include <string>

// 48 lower-case hexadecimal characters from 24 bytes of the cryptographic random source.
std::string newToken();
// This process's session token: drawn once, kept only in memory.
const std::string& sessionToken();
