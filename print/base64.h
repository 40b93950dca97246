#pragma once
// Standard base64 (the RFC 4648 alphabet) with its "=" padding required.
#include <optional>
#include <string>
#include <string_view>

// The decoded bytes; nullopt when the text is not whole groups of four characters of the
// alphabet, padded only at its end. Nothing else is skipped or tolerated, not even white space.
std::optional<std::string> decodeBase64(std::string_view text);
