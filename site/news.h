#pragma once
// The version check and the maker's announcements.
#include "server/api.h"

ApiResult apiNews(const Request& request);
