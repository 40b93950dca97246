#pragma once
// Files saved for the user: backup files and spreadsheets.
#include <string>

#include "server/api.h"

ApiResult apiBackupFile(const Request& request);
ApiResult apiCsv(const Request& request);
