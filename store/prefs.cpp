#include "store/prefs.h"

ApiResult apiAccept(const Request&) { return ApiResult::error("not built yet"); }
ApiResult apiAdSeen(const Request&) { return ApiResult::error("not built yet"); }
