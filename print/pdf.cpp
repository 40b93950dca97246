#include "print/pdf.h"

ApiResult apiPdf(const Request&) { return ApiResult::error("not built yet"); }
