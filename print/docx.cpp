#include "print/docx.h"

ApiResult apiDocx(const Request&) { return ApiResult::error("not built yet"); }
