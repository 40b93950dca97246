#pragma once
// The archive of old months: a file per calendar month in the folder "ארכיון" of the output
// folder, each a document in the backup file's form that a person can open. The page decides
// which sales move there and writes each month whole; the program stores and lists the files
// and never reads inside them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/api.h"

// outputDir / "ארכיון". Created by the first month written there: a register that never grew so
// large has no such folder.
std::string archiveDir();

// A month as the files' names carry it: four digits, a hyphen and a month 01 to 12. The form alone
// keeps a name inside the archive folder.
bool isMonth(std::string_view month);
// archiveDir / "מכירות " + month + the backup extension.
std::string archivePath(std::string_view month);

struct ArchiveEntry {
  std::string month;
  std::uint64_t size;  // 0 when unknown
};
// The months named by a folder's entries, oldest first; temporary files and other names left out.
std::vector<std::string> archiveMonths(std::vector<std::string> names);

// "/api/archives": the months in the archive folder with their sizes, oldest first.
ApiResult apiArchives(const Request& request);
// "/api/archiveread" {month}: that month's file as it is stored, or "לא נמצא".
ApiResult apiArchiveRead(const Request& request);
// "/api/archivewrite" {month, data}: the month's file replaced whole by `data` (an object), synced
// and renamed into place before the reply, so that the page may then drop those sales. Replies
// with the file's path.
ApiResult apiArchiveWrite(const Request& request);
