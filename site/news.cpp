#include "site/news.h"

ApiResult apiNews(const Request&) { return ApiResult::error("not built yet"); }
