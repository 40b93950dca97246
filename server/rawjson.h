#pragma once
// The data document's own JSON unit: it finds and validates the first JSON value of a body and
// writes JSON text compactly in the reply form. It never builds a tree, so numbers and escapes
// stay exactly as the page wrote them. Why it is not the JSON library: see rawjson.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rawjson {

struct Extent {
  std::size_t begin;
  std::size_t end;
};  // byte offsets [begin, end) in the text

// The first complete JSON value of `text` (RFC 8259 grammar, UTF-8 checked; leading white space
// and a leading UTF-8 byte order mark skipped; anything after the value ignored). nullopt when the
// text does not start with one complete valid value. Escapes of lone UTF-16 surrogates such as
// "\ud83d" are accepted: the grammar allows them and the page's JSON.stringify writes them.
std::optional<Extent> firstValue(std::string_view text);

// Appends `json` (which must be one valid JSON value, e.g. as found by firstValue) to `out`
// compactly: white space outside strings dropped, and inside strings < > & U+2028 U+2029 written
// as the escapes \u003c \u003e \u0026 \u2028 \u2029. Numbers and existing escapes stay byte for
// byte. Text that is not valid JSON comes out in no particular form, but nothing past its end
// is read.
void appendCompact(std::string& out, std::string_view json);
std::string compact(std::string_view json);

}  // namespace rawjson
