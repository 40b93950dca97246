#include "print/jobs.h"

ApiResult apiPrint(const Request&) { return ApiResult::error("not built yet"); }
Reply serveKit(const Request&) { return plainText(404, "not built yet"); }
