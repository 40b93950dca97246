#pragma once
// The request and reply as the rest of the program sees them. The HTTP library stays inside
// server/http_server.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/rawjson.h"

// Where a body's first JSON value lies, when the server looked for it while the body arrived.
struct CheckedBody {
  bool checked = false;
  std::optional<rawjson::Extent> value;  // nullopt: the body holds no complete value
};

struct Request {
  std::string method;  // as received, letter case kept
  std::string target;  // the request target as received
  std::string path;    // the target without its query
  std::string query;   // after "?", without it
  // The Host header as received; empty when an absolute-form target names another address.
  std::string host;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;      // at most the body cap
  bool bodyCut = false;  // the body went on past the cap
  CheckedBody bodyJson;  // only for the routes that ask for it (Admission::checksJsonBody)

  // The first value of a header, names compared without regard to case; empty when absent.
  std::string header(std::string_view name) const;
  // The first value of a query parameter, percent-decoded; empty when absent.
  std::string queryParam(std::string_view name) const;
};

struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool close = false;  // close the connection once the reply is sent

  void set(std::string name, std::string value);
};

// The plain-text error reply of the guards and the page routes.
Reply plainText(int status, std::string_view text);
