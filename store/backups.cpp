/*
 * Keeps one copy of the document per day and limits how many stay. keepDailyCopy writes and then
 * calls trimBackups, which removes what backupsToTrim picks from the folder's names. listBackups
 * reads the same folder through backupDays, which takes the days out of the names. The two
 * functions that work on names alone touch no files.
 */
#include "store/backups.h"

#include <algorithm>

#include "platform/platform.h"
#include "store/folders.h"
#include "store/safe_write.h"

namespace {

constexpr std::string_view kPrefix = "data-";
constexpr std::string_view kSuffix = ".json";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isDay(std::string_view day) {
  if (day.size() != 10) return false;
  for (std::size_t i = 0; i < day.size(); ++i) {
    bool hyphen = i == 4 || i == 7;
    // Positions 4 and 7 must be hyphens and the rest digits, as in "2024-05-17".
    if (hyphen ? day[i] != '-' : !isDigit(day[i])) return false;
  }
  return true;
}

std::string backupPath(std::string_view day) {
  std::string name(kPrefix);
  name += day;
  name += kSuffix;
  return platform::joinPath(backupDir(), name);
}

void keepDailyCopy(std::string_view bytes) {
  // Named by the local date, so the day's first successful copy stays and later saves that day
  // return at the check below.
  std::string path = backupPath(platform::localDate());
  // A status that cannot be read might hide an existing copy, which must never be replaced.
  if (platform::pathStatus(path) != platform::PathStatus::Missing) return;
  // Without a new copy nothing is trimmed, so a failed write does not cost an old one.
  if (!writeFileSafe(path, bytes)) return;
  trimBackups();
}

std::vector<std::string> backupsToTrim(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return !name.starts_with(kPrefix); });
  // Also guards the subtraction below, which is unsigned and would wrap with fewer names than are
  // kept.
  if (names.size() <= kKeptBackups) return {};
  // std::string compares as unsigned bytes, so this is byte order, which the date form makes
  // chronological.
  std::sort(names.begin(), names.end());
  // The oldest names sort first and are the ones left in the list: of 43 names, the first 3 are
  // returned for removal.
  names.resize(names.size() - kKeptBackups);
  return names;
}

void trimBackups() {
  std::string folder = backupDir();
  for (const std::string& name : backupsToTrim(platform::listFolder(folder))) {
    platform::removeFile(platform::joinPath(folder, name));  // a failure counts as removed
  }
}

std::vector<std::string> backupDays(std::vector<std::string> names) {
  // Descending order puts the latest date first.
  std::sort(names.begin(), names.end(), std::greater<>());
  std::vector<std::string> days;
  for (const std::string& name : names) {
    // Rules out names in which the prefix and suffix would overlap, so the length computed for
    // substr cannot wrap below zero.
    if (name.size() < kPrefix.size() + kSuffix.size()) continue;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    days.push_back(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
  }
  return days;
}

std::vector<BackupEntry> listBackups() {
  std::vector<BackupEntry> entries;
  for (std::string& day : backupDays(platform::listFolder(backupDir()))) {
    // The size is asked for before `day` is moved into the entry, since the path is built from it.
    std::uint64_t size = platform::fileSize(backupPath(day)).value_or(0);
    entries.push_back({std::move(day), size});
  }
  return entries;
}
