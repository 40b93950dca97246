#pragma once
// Print jobs and the print page.
#include <optional>
#include <string>
#include <vector>

#include "print/job_table.h"
#include "server/api.h"

// The process's one job table, created empty at start.
std::optional<std::string> addJob(std::string data, std::optional<std::vector<std::string>> parts);
JobCopy getJob(const std::string& id);

// The address of a job's print page: the window prints itself and closes with `autoPrint`.
std::string kitAddress(const std::string& id, bool autoPrint);

// "/api/print": the job's print page shown with `openWindow`, which takes its address. The reply
// does not wait for the window, and nothing that happens to it is reported: `openWindow` hands the
// start on and returns.
ApiHandler apiPrint(OpenPath openWindow);
// The page route "/kit": the print page of one job, or the 404 of a job that is gone.
Reply serveKit(const Request& request);
