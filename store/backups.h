#pragma once
// The daily copies of the data document in the backups folder, named "data-" + day + ".json".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How many copies stay after a trim.
inline constexpr std::size_t kKeptBackups = 40;

// A day as the copies' names carry it: four digits, two, two, joined by hyphens. The digits are
// not checked to form a real date; the form alone keeps a name inside the backups folder.
bool isDay(std::string_view day);

std::string backupPath(std::string_view day);

// Writes today's copy when none exists yet, then trims. A failed copy is left to the next save of
// the day. The caller holds the data lock.
void keepDailyCopy(std::string_view bytes);

// Removes the oldest entries beginning with "data-" until at most kKeptBackups remain. Leftover
// temporary files count too, so none outlives the copies around it. The caller holds the data lock.
void trimBackups();
// The names trimBackups removes from a folder holding `names`, oldest first.
std::vector<std::string> backupsToTrim(std::vector<std::string> names);

struct BackupEntry {
  std::string day;
  std::uint64_t size;  // 0 when unknown
};
// The copies, newest first; temporary files and other names are left out.
std::vector<BackupEntry> listBackups();
// The days named by a folder's entries, newest first.
std::vector<std::string> backupDays(std::vector<std::string> names);
