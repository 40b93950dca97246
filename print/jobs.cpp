/*
 * Ties the print routes to one job table. apiPrint stores the request's data and opens a window on
 * the job's address; that window then asks for "/kit", where serveKit looks the job up by its id
 * and fills the page.
 */
#include "print/jobs.h"

#include "print/job_request.h"
#include "server/envelope.h"
#include "server/identity.h"
#include "server/page.h"

namespace {

constexpr const char* kJobGone = "החלון הזה כבר לא פעיל. אפשר לפתוח אותו שוב מהתוכנה.";

JobTable& jobTable() {
  static JobTable table;
  return table;
}

}  // namespace

std::optional<std::string> addJob(std::string data, std::optional<std::vector<std::string>> parts) {
  return jobTable().addJob(std::move(data), std::move(parts));
}

JobCopy getJob(const std::string& id) { return jobTable().getJob(id); }

std::string kitAddress(const std::string& id, bool autoPrint) {
  // The id goes in without URL escaping, which works because it is all hexadecimal digits.
  return "http://" + addr() + (autoPrint ? "/kit?auto=1&job=" : "/kit?job=") + id;
}

ApiHandler apiPrint(OpenPath openWindow) {
  return [openWindow = std::move(openWindow)](const Request& request) -> ApiResult {
    auto job = readJobRequest(request, false);
    if (!job) return Error{kBadBody};
    auto id = addJob(std::move(job->data), std::move(job->parts));
    if (!id) return Error{kSaveFailed};
    // The job is stored first, as the window may ask for it at once.
    openWindow(kitAddress(*id, true));
    return Answer::nothing();
  };
}

Reply serveKit(const Request& request) {
  JobCopy job = getJob(request.queryParam("job"));
  if (!job) return plainText(404, kJobGone);
  std::optional<std::string_view> data;
  // A view into the job's own bytes: `job` keeps them alive even if the table drops the job
  // meanwhile.
  if (!job->Data.empty()) data = job->Data;
  return sendPage(fillPage(app().KitHTML, data, job->Parts));
}
