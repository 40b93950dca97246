#pragma once
// Word documents.
#include "server/api.h"

ApiResult apiDocx(const Request& request);
