/*
 * Looks up headers and query parameters in a received request and builds replies; header names
 * match in any letter case, and query text is decoded only when a parameter is asked for.
 */
#include "server/http.h"

#include "platform/hex.h"
#include "text/ascii.h"

namespace {

using platform::hexDigit;

// Query text decoding: "+" is a blank, "%xx" a byte; a broken escape stays as it is.
std::string decodeQuery(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. Decoded bytes are not scanned again, so "%2541"
      // ends as "%41".
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalIgnoringCase(key, name)) return value;
  }
  return "";
}

std::string Request::queryParam(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    auto eq = pair.find('=');
    // Splitting comes before decoding, so "a=1%262" yields "1&2" rather than ending at the
    // ampersand.
    if (decodeQuery(pair.substr(0, eq)) != name) continue;
    return eq == std::string_view::npos ? "" : decodeQuery(pair.substr(eq + 1));
  }
  return "";
}

// A repeated name overwrites the value in place and keeps the earlier spelling, so headers added
// only through here never repeat.
void Reply::set(std::string name, std::string value) {
  for (auto& header : headers) {
    if (equalIgnoringCase(header.first, name)) {
      header.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

Reply plainText(int status, std::string_view text) {
  Reply reply;
  reply.status = status;
  reply.set("Content-Type", "text/plain; charset=utf-8");
  reply.set("X-Content-Type-Options", "nosniff");
  reply.body = std::string(text) + "\n";
  return reply;
}
