#pragma once
// Files saved for the user: backup files, spreadsheets, drafts.
#include <string>

#include "server/api.h"

std::string draftPath();  // configDir / "draft.json"

ApiResult apiBackupFile(const Request& request);
ApiResult apiCsv(const Request& request);
ApiResult apiDraft(const Request& request);
