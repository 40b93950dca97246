#include "store/data.h"

ApiResult apiState(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiData(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiBackups(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiBackupRead(const Request&) { return ApiResult::error("not built yet"); }
