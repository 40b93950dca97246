#pragma once
// The data document, its daily copies and the draft beside it.
#include <mutex>
#include <string>

#include "server/api.h"

// Held for one save of a document in the configuration folder: "data.json" with its daily copy
// and the trimming of the copies, or "draft.json". Never together with the preferences lock.
std::mutex& dataLock();

std::string draftPath();  // configDir / "draft.json"

ApiResult apiState(const Request& request);
ApiResult apiData(const Request& request);
// Its failure to write is the system's own text; the other routes' errors are the user's words.
ApiResult apiDraft(const Request& request);
ApiResult apiBackups(const Request& request);
ApiResult apiBackupRead(const Request& request);
