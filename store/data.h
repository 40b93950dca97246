#pragma once
// The data document and its daily copies.
#include <mutex>

#include "server/api.h"

// Held for one save of a document in the configuration folder: "data.json" with its daily copy
// and the trimming of the copies, or "draft.json". Never together with the preferences lock.
std::mutex& dataLock();

ApiResult apiState(const Request& request);
ApiResult apiData(const Request& request);
ApiResult apiBackups(const Request& request);
ApiResult apiBackupRead(const Request& request);
