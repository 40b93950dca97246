#pragma once
// The HTTP client: one GET of an address, for the maker's site. fetch_curl.cpp (libcurl) and the
// Windows implementation share the limits below.
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/result.h"

namespace platform {

inline constexpr int kFetchMaxRedirects = 10;
// For the whole exchange: connecting, sending, waiting and reading the body.
inline constexpr std::chrono::milliseconds kFetchTimeLimit{8000};
inline constexpr std::size_t kFetchBodyLimit = 1024 * 1024;

// GETs the address with the one header "Cache-Control: no-cache"; the proxy and user agent are the
// library's defaults and https certificates are verified. Only status 200 counts, and only with a
// body of at most kFetchBodyLimit bytes; any other status is a failure without its body read.
// The whole body of a 200 reply, or the system's own text of what went wrong.
Result<std::string> fetch(const std::string& address);

}  // namespace platform
