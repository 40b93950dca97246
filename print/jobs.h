#pragma once
// Print jobs and the print page.
#include "server/api.h"

ApiResult apiPrint(const Request& request);
// The page route "/kit": the print page of one job, or the 404 of a job that is gone.
Reply serveKit(const Request& request);
