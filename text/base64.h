#pragma once
// Standard base64 (the RFC 4648 alphabet) with its "=" padding: written by the page filling,
// required when the pictures of a Word document are read.
#include <optional>
#include <string>
#include <string_view>

// The decoded bytes; nullopt when the text is not whole groups of four characters of the
// alphabet, padded only at its end. Nothing else is skipped or tolerated, not even white space.
std::optional<std::string> decodeBase64(std::string_view text);

// The bytes as base64, padded with "=" to whole groups of four characters.
std::string encodeBase64(std::string_view bytes);
