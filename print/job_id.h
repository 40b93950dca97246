#pragma once
// Print-job ids: the only thing that guards a job's page, which needs no token.
#include <optional>
#include <string>

// 20 lower-case hexadecimal digits from 10 bytes of the cryptographic random source; nullopt when
// that source failed.
std::optional<std::string> newID();
