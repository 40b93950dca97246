#pragma once
// A request body taken as one stored JSON value, byte for byte.
#include <optional>
#include <string_view>

#include "server/http.h"

// The bytes of the body's first complete JSON value, without the white space around it; nullopt
// when there is none. A number that runs to the very end of a cut body may have lost digits with
// the cut, so it counts as none.
std::optional<std::string_view> bodyValue(const Request& request);
