/*
 * Fills the record inside readBody's callback and gives nullopt when the read fails.
 */
#include "print/job_request.h"

#include "server/api.h"

std::optional<JobRequest> readJobRequest(const Request& request, bool withName) {
  JobRequest job;
  auto read = readBody(request, [&](const Fields& f) {
    if (withName && !f.text("name", job.name)) return false;
    if (f.find("parts")) {
      // Created before reading, so an empty list stays distinct from an absent one.
      job.parts.emplace();
      if (!f.texts("parts", *job.parts)) return false;
    }
    if (auto data = f.find("data")) job.data = *data;
    return true;
  });
  if (!read) return std::nullopt;
  return job;
}
