#pragma once
// The body of "/api/print" and "/api/pdf": the report input, kept as the bytes the page sent.
#include <optional>
#include <string>
#include <vector>

#include "server/http.h"

struct JobRequest {
  std::string name;  // "/api/pdf" only: the wished file name
  std::string data;  // the "data" member's bytes as received; empty when absent or null
  std::optional<std::vector<std::string>> parts;
};

// Reads the first JSON value of the body as the request record. Member names match without
// regard to letter case and the last match counts; an absent or null member is left empty. The
// data is never decoded: it is a whole data document, which may hold escapes (a lone surrogate of
// a cut emoji) that a decoded tree cannot carry, and it must reach the print page unchanged.
// `withName` reads "name" as a text; otherwise that member is ignored like any unknown one.
// nullopt when the body is not such a record.
std::optional<JobRequest> readJobRequest(const Request& request, bool withName);
