#pragma once
// The data document and its daily copies.
#include "server/api.h"

ApiResult apiState(const Request& request);
ApiResult apiData(const Request& request);
ApiResult apiBackups(const Request& request);
ApiResult apiBackupRead(const Request& request);
