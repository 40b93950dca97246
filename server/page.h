#pragma once
// The two served pages, filled from their templates.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http.h"

// Fills the placeholders of a page template in three one-pass stages: the shared assets, the
// signature footer, then the token, pictures, texts of the program, the data and the parts.
// Text a stage inserts is not scanned again by that stage.
std::string fillPage(std::string_view pageTemplate, std::optional<std::string_view> data,
                     const std::optional<std::vector<std::string>>& parts);

// "data:" + type + ";base64," + the bytes in standard Base64 with padding.
std::string dataURI(std::string_view mimeType, std::string_view bytes);

// A page reply with the fixed page headers.
Reply sendPage(std::string page);

// Text to stand as a script expression: no "<" is left to close the script element early, and
// U+2028 and U+2029 are escaped. Nothing else changes.
std::string scriptSafe(std::string_view json);
