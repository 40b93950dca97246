#include "store/user_files.h"

ApiResult apiBackupFile(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiCsv(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiDraft(const Request&) { return ApiResult::error("not built yet"); }
