#pragma once
// Telling, without checking it again, whether a JSON text is in the reply form already.
#include <string_view>

namespace rawjson {

// True when `json`, known to be one valid JSON value, is already what appendCompact would write
// for it: no white space outside strings, and inside strings none of < > & U+2028 U+2029. The
// text is not checked for anything else.
bool inReplyForm(std::string_view json);

}  // namespace rawjson
