/*
 * Stores, reads and lists one file per month. isMonth stands between a requested month and a path:
 * both the read and the write route apply it before they take the lock and touch the file. Listing
 * runs the other way, cutting folder names back to months and then rebuilding each path to ask for
 * its size.
 */
#include "store/archive.h"

#include <algorithm>
#include <mutex>

#include "platform/platform.h"
#include "server/identity.h"
#include "store/folders.h"
#include "store/safe_write.h"
#include "store/stored_json.h"

namespace {

constexpr std::string_view kFolder = "ארכיון";
// The space at the end is part of the file name, and archiveMonths counts on it when it cuts the
// month out.
constexpr std::string_view kPrefix = "מכירות ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Held for one write or read of a month's file: two writes of a month share its temporary file,
// and on Windows a file that is being read cannot be replaced.
std::mutex& archiveLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string> monthOf(const Request& request) {
  std::string month;
  // A body that cannot be read and a malformed month both come back as nullopt, so the caller
  // gives one answer for the two.
  if (!readBody(request, [&](const Fields& f) { return f.text("month", month); })) return {};
  if (!isMonth(month)) return {};
  return month;
}

}  // namespace

std::string archiveDir() { return platform::joinPath(outputDir(), kFolder); }

bool isMonth(std::string_view month) {
  // The length is settled first, which keeps the fixed indexes below in range.
  if (month.size() != 7 || month[4] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6}) {
    if (!isDigit(month[i])) return false;
  }
  // Two digits compare as text just as they do as numbers, so "00" and "13" fall outside.
  return month.substr(5) >= "01" && month.substr(5) <= "12";
}

std::string archivePath(std::string_view month) {
  std::string name(kPrefix);
  name += month;
  name += app().Ext;
  return platform::joinPath(archiveDir(), name);
}

std::vector<std::string> archiveMonths(std::vector<std::string> names) {
  const std::string& ext = app().Ext;
  std::vector<std::string> months;
  for (const std::string& name : names) {
    // Sizes are in bytes, and 7 is the length of "2024-05". An exact length leaves no room for
    // extra characters between the prefix and the extension, and it makes the substr below take
    // the month alone.
    if (name.size() != kPrefix.size() + 7 + ext.size()) continue;
    if (!name.starts_with(kPrefix) || !name.ends_with(ext)) continue;
    std::string month = name.substr(kPrefix.size(), 7);
    if (isMonth(month)) months.push_back(std::move(month));
  }
  // Year first and fixed width make text order the order of time: "2023-12" comes before
  // "2024-01".
  std::sort(months.begin(), months.end());
  return months;
}

ApiResult apiArchives(const Request&) {
  Json list = Json::array();
  for (const std::string& month : archiveMonths(platform::listFolder(archiveDir()))) {
    std::uint64_t size = platform::fileSize(archivePath(month)).value_or(0);
    list.push_back(Json{{"month", month}, {"size", size}});
  }
  return Answer::value(list);
}

ApiResult apiArchiveRead(const Request& request) {
  auto month = monthOf(request);
  if (!month) return Error{kNotFound};
  std::string reply;
  std::lock_guard held(archiveLock());
  if (!appendStoredReply(archivePath(*month), reply)) return Error{kNotFound};
  return Answer::replyJson(std::move(reply));
}

ApiResult apiArchiveWrite(const Request& request) {
  std::string month, data;
  auto read = readBody(request, [&](const Fields& f) {
    // The raw JSON text is taken, so the file gets the value as it was sent. An absent member
    // leaves `data` empty, which the check below refuses.
    if (auto raw = f.find("data")) data = *raw;
    return f.text("month", month);
  });
  // Only a document: an empty or cut value must never replace a month's sales.
  if (!read || !isMonth(month) || !data.starts_with('{')) return Error{kBadBody};
  std::string path = archivePath(month);
  // Taken only once the request has passed its checks, and held until the write has ended.
  std::lock_guard held(archiveLock());
  if (!writeFileSafe(path, data)) return Error{kSaveFailed};
  return Answer::value(Json{{"path", path}});
}
