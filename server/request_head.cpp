#include "server/request_head.h"

#include <algorithm>
#include <limits>

#include "text/ascii.h"

namespace {

// An absolute-form target ("http://127.0.0.1:47938/api/ping") names its authority; the rest is
// the path and query, "/" when there is no path. Empty authority for the usual origin form.
std::pair<std::string_view, std::string> splitTarget(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size() ||
        !equalIgnoringCase(target.substr(0, scheme.size()), scheme))
      continue;
    std::string_view rest = target.substr(scheme.size());
    std::size_t end = std::min(rest.find_first_of("/?"), rest.size());
    std::string origin(rest.substr(end));
    if (!origin.starts_with('/')) origin.insert(0, 1, '/');
    return {rest.substr(0, end), origin};
  }
  return {{}, std::string(target)};
}

}  // namespace

void limitParser(RequestParser& parser) {
  // Not boost::none: Boost 1.74 compares a length with an empty limit as greater than it.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  parser.header_limit(kHeaderBytes);
}

Request toRequest(const RequestParser& parser) {
  const auto& head = parser.get();
  Request req;
  req.method = std::string(head.method_string());
  req.target = std::string(head.target());
  for (const auto& field : head) {
    req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  req.host = req.header("Host");
  auto [authority, origin] = splitTarget(req.target);
  // The guard compares the Host header; a target that names another address must not pass it.
  if (!authority.empty() && authority != req.host) req.host.clear();
  auto question = origin.find('?');
  req.path = origin.substr(0, question);
  if (question != std::string::npos) req.query = origin.substr(question + 1);
  return req;
}
