#pragma once
// Files saved for the user: backup files, spreadsheets, drafts.
#include "server/api.h"

ApiResult apiBackupFile(const Request& request);
ApiResult apiCsv(const Request& request);
ApiResult apiDraft(const Request& request);
