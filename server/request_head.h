#pragma once
// A request head as the HTTP library parses it, turned into the program's own Request. Apart from
// the server itself, only the HTTP parser's fuzz target includes this.
#include <boost/beast/http.hpp>
#include <cstdint>

#include "server/http.h"

using RequestParser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

inline constexpr std::uint32_t kHeaderBytes = 1 << 20;

// Sets the limits every connection's parser runs with: the header capped, the body not (the body
// is read past the parser, up to its own cap).
void limitParser(RequestParser& parser);

// The method, target, path, query, headers and Host of a parsed head.
Request toRequest(const RequestParser& parser);
