#include "server/request_head.h"

#include <limits>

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
  auto question = req.target.find('?');
  req.path = req.target.substr(0, question);
  if (question != std::string::npos) req.query = req.target.substr(question + 1);
  for (const auto& field : head) {
    req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  req.host = req.header("Host");
  return req;
}
