/*
 * Checks the name rules for daily backups: which texts have the form of a day, which files are to
 * be trimmed, and which days are listed. The functions work on plain lists of names, so no folder
 * is touched.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "store/backups.h"

namespace {

// Months of 28 days keep the names rising with n: day(0) is 2024-01-01, day(27) is 2024-01-28 and
// day(39) is 2024-02-12.
std::string day(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "data-2024-%02d-%02d.json", 1 + n / 28, 1 + n % 28);
  return text;
}

TEST(Backups, DayFormIsFourTwoTwoDigits) {
  struct Case {
    const char* day;
    bool ok;
  } cases[] = {
      {"2025-03-07", true},  {"9999-99-99", true},   {"2025-3-07", false},    {"../x", false},
      {"", false},           {"2025-03-07 ", false}, {" 2025-03-07", false},  {"2025/03/07", false},
      {"20250-3-07", false}, {"2025-03-0a", false},  {"2025-03-07\n", false},
  };
  // Only the form is checked, not the calendar, so 9999-99-99 passes.
  for (const auto& c : cases) EXPECT_EQ(isDay(c.day), c.ok) << '"' << c.day << '"';
}

TEST(Backups, TrimKeepsTheFortyHighestNamesBeginningWithData) {
  std::vector<std::string> forty;
  for (int i = 0; i < 40; ++i) forty.push_back(day(i));
  EXPECT_TRUE(backupsToTrim(forty).empty());

  // Shuffled on purpose, with names of other kinds that never count.
  std::vector<std::string> names = {"notes.txt", "Data-1999-01-01.json", "prefs.json"};
  for (int i = 39; i >= 0; --i) names.push_back(day(i));
  names.push_back("data-2023-12-31.json.tmp");
  names.push_back("data-2030-01-01.json");
  // With the two added there are 42 names beginning with "data-", so the two lowest go, lowest
  // first. The temporary file counts here, unlike in backupDays.
  EXPECT_EQ(backupsToTrim(names), (std::vector<std::string>{"data-2023-12-31.json.tmp", day(0)}));
}

TEST(Backups, DaysAreListedNewestFirstWithoutTemporaryFiles) {
  std::vector<std::string> names = {"data-2025-03-06.json",  "data-2025-03-08.json.tmp",
                                    "data-2025-03-07.json",  "data-x.json",
                                    "other-2025-03-09.json", "data-.json",
                                    "data-2025-03-05.JSON"};
  // What stands between "data-" and ".json" is returned without a check of its form. In falling
  // byte order x comes before the digits and the empty text comes last.
  EXPECT_EQ(backupDays(names), (std::vector<std::string>{"x", "2025-03-07", "2025-03-06", ""}));
}

}  // namespace
