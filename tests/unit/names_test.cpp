/*
 * Checks the way from a free-form name to a file on disk. safeName turns the text into a name that
 * file systems accept, freePath finds a number for it that is not taken, and writeNewFile creates
 * the file without replacing one. writeFileSafe is the opposite case: it replaces a known file,
 * but keeps the old content if the write fails. The disk tests share a fixture that gives them an
 * empty folder and removes it afterwards.
 */
#include "store/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "store/safe_write.h"

namespace fs = std::filesystem;

namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Forbidden and control characters count as blanks, and a run of blanks shrinks to one: the colon
// and space in "Day: 12/05" leave a single blank. Trimming comes before the cut to 60 characters,
// which is why the last case keeps its blank at the end. When nothing is left, the fallback is
// used.
TEST(SafeName, CleansANameForAFile) {
  std::string alef = "\xD7\x90";  // one Hebrew letter, two bytes
  struct Case {
    std::string name, want;
  } cases[] = {
      {"  Day: 12/05  ", "Day 12 05"},
      {"a<>b", "a b"},
      {"report. . .", "report"},
      {"...", "fallback"},
      {"", "fallback"},
      {"???", "fallback"},
      {"a\tb\x01"
       "c",
       "a b c"},
      {"\xC2\xA0name\xC2\xA0", "name"},  // no-break spaces are white space
      {"a \xE3\x80\x80  b", "a b"},      // an ideographic space inside a run
      {"x|y*z\\w\"v", "x y z w v"},
      {repeat(alef, 70), repeat(alef, 60)},  // 60 characters, not bytes
      {repeat(alef, 60), repeat(alef, 60)},
      {repeat("a", 59) + " b", repeat("a", 59) + " "},  // a blank that ends up last stays
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.name, "fallback"), c.want) << c.name;
}

// The part before the first dot decides, without regard to case or to blanks before the dot, so
// "CON .csv" is caught and "x.CON" is not. The name is cleaned first: "CON:" becomes CON and only
// then gets its underscore.
TEST(SafeName, NamesWindowsKeepsForDevicesAreMadeSafe) {
  struct Case {
    std::string name, want;
  } cases[] = {
      {"CON", "_CON"},
      {"nul", "_nul"},
      {"Prn", "_Prn"},
      {"AUX", "_AUX"},
      {"COM1", "_COM1"},
      {"lpt9", "_lpt9"},
      {"COM0", "_COM0"},
      {"COM\xC2\xB9", "_COM\xC2\xB9"},  // COM and a superscript one
      {"aux.x", "_aux.x"},
      {"con.tar.gz", "_con.tar.gz"},
      {"CON .csv", "_CON .csv"},
      {"  nul  ", "_nul"},
      {"CONIN$", "_CONIN$"},
      {"conout$", "_conout$"},
      {"CON:", "_CON"},
      // Names that only look like them stay.
      {"CONSOLE", "CONSOLE"},
      {"COM10", "COM10"},
      {"LPT", "LPT"},
      {"my CON", "my CON"},
      {"x.CON", "x.CON"},
      {"CON\xD7\x90", "CON\xD7\x90"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.name, "fallback"), c.want) << c.name;
}

TEST(SafeName, FitsTheFileSystemWithAnyNumberExtensionAndTemporarySuffix) {
  std::string emoji = "\xF0\x9F\x8D\x8E";  // four bytes, two UTF-16 units
  std::string alef = "\xD7\x90";
  struct Case {
    std::string name, want;
  } cases[] = {
      {repeat(emoji, 60), repeat(emoji, 50)},
      {repeat(emoji, 45), repeat(emoji, 45)},
      {"a" + repeat(emoji, 59), "a" + repeat(emoji, 49)},  // cut between characters
      {repeat(alef, 60), repeat(alef, 60)},
  };
  for (const auto& c : cases) {
    std::string name = safeName(c.name, "fallback");
    EXPECT_EQ(name, c.want) << c.name;
    // The additions take 8 + 6 + 12 + 5 = 31 bytes, so a name of 200 bytes ends at 231. Sixty
    // emoji left uncut would reach 271, past the limit of 255.
    std::string longest = name + " (10000).docx." + repeat("f", 12) + ".part";
    EXPECT_LE(longest.size(), 255u) << c.name;
  }
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests of a run do not share a folder. The
    // path can repeat between runs, hence the removal before the folder is made.
    dir = fs::temp_directory_path() /
          ("plim-names-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, so the file is written and closed before the next statement looks
  // at it.
  void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(Folder, FreePathNumbersFromTwo) {
  EXPECT_EQ(freePath(dir.string(), "x", ".csv"), path("x.csv"));
  touch("x (2).csv");
  EXPECT_EQ(freePath(dir.string(), "x", ".csv"), path("x.csv"));
  touch("x.csv");
  // With x.csv taken the numbers start at 2, and as that one exists too the search goes on to 3.
  EXPECT_EQ(freePath(dir.string(), "x", ".csv"), path("x (3).csv"));
}

TEST_F(Folder, FreePathGivesUpInsteadOfSearchingForEver) {
  // Inside a regular file every status check fails with "not a directory", never "missing".
  touch("file");
  EXPECT_EQ(freePath(path("file"), "x", ".csv"), std::nullopt);
}

TEST_F(Folder, WriteNewFileNeverOverwrites) {
  touch("r.pdf");
  auto first = writeNewFile(dir.string(), "r", ".pdf", "one");
  auto second = writeNewFile(dir.string(), "r", ".pdf", "two");
  EXPECT_EQ(first, path("r (2).pdf"));
  EXPECT_EQ(second, path("r (3).pdf"));
  EXPECT_EQ(platform::readFile(path("r (3).pdf")), "two");
  EXPECT_EQ(platform::readFile(path("r.pdf")), "x");
  // Nothing but the three files: the bytes went through a temporary file that is gone again.
  EXPECT_EQ(platform::listFolder(dir.string()).size(), 3u);
}

TEST_F(Folder, WriteNewFileReportsAFolderThatCannotHoldIt) {
  touch("file");
  EXPECT_EQ(writeNewFile(path("file"), "r", ".pdf", "x"), std::nullopt);
}

TEST_F(Folder, WriteFileSafeCreatesTheFolderAndLeavesNoTemporaryFile) {
  std::string target = path("a/b/data.json");
  // Neither a nor a/b exists yet, so the first write has to make both levels; the second replaces
  // a file that is already there.
  ASSERT_TRUE(writeFileSafe(target, "{}").ok());
  ASSERT_TRUE(writeFileSafe(target, "[1]").ok());
  EXPECT_EQ(platform::readFile(target), "[1]");
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(Folder, WriteFileSafeKeepsTheOldFileWhenTheWriteFails) {
  std::string target = path("data.json");
  ASSERT_TRUE(writeFileSafe(target, "old").ok());
  fs::create_directory(target + ".tmp");  // the temporary file cannot be made
  auto written = writeFileSafe(target, "new");
  ASSERT_FALSE(written.ok());
  // The message names the temporary file, which shows that the write failed at that step and not
  // at another.
  EXPECT_NE(written.message().find("data.json.tmp"), std::string::npos) << written.message();
  EXPECT_EQ(platform::readFile(target), "old");
}

TEST_F(Folder, WriteFileSafeReportsAFileWhereTheFolderShouldBe) {
  touch("cfg");
  EXPECT_FALSE(writeFileSafe(path("cfg/data.json"), "{}").ok());
}

}  // namespace
