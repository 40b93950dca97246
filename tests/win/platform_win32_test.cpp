// The Windows side of the platform layer, run under wine: what only Win32 does (command-line
// quoting, UTF-16 at the calls, the known folder, the two renames, the random source).
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_text.h"

using namespace platform;
using namespace std::string_literals;

namespace {

// What CommandLineToArgvW reads back from a command line, as UTF-8.
std::vector<std::string> parse(const std::wstring& line) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> out;
  // The strings are copied out first, because the array and the texts it points to are one block
  // that a single LocalFree releases.
  for (int i = 0; i < count; ++i) out.push_back(narrow(args[i]));
  ::LocalFree(args);
  return out;
}

// A fresh folder under the system's temporary folder, with a Hebrew name.
std::string scratch(const std::string& name) {
  std::string dir = joinPath(tempDir(), "plim-win-test-" + name + "-תיקייה");
  // RemoveDirectoryW takes only an empty folder, so the files an earlier run left behind have to
  // go first.
  for (const auto& entry : listFolder(dir)) removeFile(joinPath(dir, entry));
  ::RemoveDirectoryW(widen(dir).c_str());
  EXPECT_TRUE(makeDirs(dir).ok());
  return dir;
}

// A file opened as every read of the program opens one.
HANDLE openAsReader(const std::string& path) {
  // FILE_SHARE_DELETE lets others rename or delete the file while this handle is open. Putting
  // another file in its place still has to wait for the handle, which the test of a held file
  // relies on.
  return ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TEST(Win32Quoting, EveryArgumentReadsBackUnchanged) {
  // Backslashes are plain characters unless they run up to a quote; there, each pair reads back as
  // one, and an odd one left over makes the quote literal. So an argument that is quoted for its
  // space and ends in a backslash needs that backslash doubled, or the closing quote would become
  // part of the text and the next argument would be drawn in.
  const std::vector<std::string> cases = {
      "plain",
      "",
      "two words",
      "tab\there",
      "say \"hi\"",
      "\"",
      "trailing\\",
      "trailing space\\",
      "C:\\Program Files\\Edge\\",
      "a\\\\b",
      "a\\\"b",
      "a\\\\\"b c",
      "\\\\server\\share\\",
      "--app=http://127.0.0.1:47938/",
      "--user-data-dir=C:\\Users\\דנה כהן\\AppData\\Local\\DralenPlim\\window",
      "מכירות 5.3.2024.pdf",
      "emoji 🧾 and \\\"",
  };
  for (const auto& arg : cases) {
    // The argument stands between two others, so quoting that leaks shows up as a wrong count or a
    // damaged neighbour.
    auto got = parse(commandLine({"C:\\Program Files\\x.exe", arg, "after"}));
    ASSERT_EQ(got.size(), 3u) << "argument: " << arg;
    EXPECT_EQ(got[0], "C:\\Program Files\\x.exe");
    EXPECT_EQ(got[1], arg);
    EXPECT_EQ(got[2], "after") << "argument: " << arg;
  }
}

TEST(Win32Quoting, ExplorerGetsTheDocumentedLine) {
  // The switch keeps its comma and stays unquoted as a word of its own; only a path with a space
  // in it gets quotes.
  EXPECT_EQ(commandLine({"C:\\Windows\\explorer.exe", "/select,", "C:\\Users\\a\\x.plim"}),
            L"C:\\Windows\\explorer.exe /select, C:\\Users\\a\\x.plim");
  EXPECT_EQ(commandLine({"C:\\Windows\\explorer.exe", "/select,", "C:\\גיבוי קופה.plim"}),
            L"C:\\Windows\\explorer.exe /select, \"C:\\גיבוי קופה.plim\"");
}

TEST(Win32Text, Utf8AndUtf16RoundTrip) {
  // The s suffix keeps the null inside the last text, so the conversions have to go by length and
  // not stop at a terminator.
  for (const std::string& text :
       std::vector<std::string>{"", "ascii", "גיבוי קופה.plim", "🧾 קבלה", "a\0b"s}) {
    EXPECT_EQ(narrow(widen(text)), text);
  }
  // Three UTF-16 units: one for the Hebrew letter and a surrogate pair for the emoji.
  EXPECT_EQ(widen("א🧾"), L"\u05D0\U0001F9FE");
  EXPECT_EQ(narrow(L"\u05D0\U0001F9FE"), "א🧾");
  // Broken input is replaced, never passed on as bytes a Win32 call would misread.
  EXPECT_EQ(widen("a\xFF"), L"a\uFFFD");
  // 0xD800 is the first half of a surrogate pair with no second half; it comes out as the three
  // UTF-8 bytes of U+FFFD.
  EXPECT_EQ(narrow(std::wstring(L"a") + wchar_t(0xD800)), "a\xEF\xBF\xBD");
}

TEST(Win32Folders, TheDocumentsKnownFolderExists) {
  std::string docs = knownDocumentsDir();
  // Ends the test before substr, which throws when its start lies past the end of the string.
  ASSERT_GE(docs.size(), 3u);
  EXPECT_EQ(docs.substr(1, 2), ":\\") << docs;
  EXPECT_EQ(pathStatus(docs), PathStatus::Exists) << docs;
  // The test's prefix points the folder at this (Hebrew) path.
  EXPECT_EQ(docs, env("PLIM_TEST_DOCUMENTS"));
}

TEST(Win32Folders, PathsJoinAndSplitTheWindowsWay) {
  EXPECT_EQ(joinPath("C:\\a", "b"), "C:\\a\\b");
  EXPECT_EQ(joinPath("C:\\", "b"), "C:\\b");
  EXPECT_EQ(parentPath("C:\\a\\b.json"), "C:\\a");
  // The root keeps its backslash, because "C:" alone means the current folder of that drive.
  EXPECT_EQ(parentPath("C:\\b.json"), "C:\\");
  EXPECT_EQ(parentPath("C:/a/b.json"), "C:/a");
  EXPECT_EQ(parentPath("b.json"), ".");
}

TEST(Win32Files, HebrewNamesAreWrittenReadListedAndRemoved) {
  std::string dir = joinPath(scratch("files"), "עוד\\ועוד");
  ASSERT_TRUE(makeDirs(dir).ok());
  std::string path = joinPath(dir, "גיבוי קופה.plim");
  ASSERT_TRUE(writeFileSynced(path, "שלום").ok());
  EXPECT_EQ(readFile(path), "שלום");
  // Four Hebrew letters of two UTF-8 bytes each.
  EXPECT_EQ(fileSize(path), std::optional<std::uint64_t>(8));
  EXPECT_EQ(listFolder(dir), std::vector<std::string>{"גיבוי קופה.plim"});
  bool exists = false;
  // The refusal has to leave the old content alone and say through exists that the name was taken.
  EXPECT_FALSE(createFileExclusive(path, "x", exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(readFile(path), "שלום");
  EXPECT_TRUE(removeFile(path).ok());
  EXPECT_EQ(pathStatus(path), PathStatus::Missing);
  // The parent itself is gone by now. Win32 reports a missing folder on the way with a different
  // error code than a missing last name, and both have to come out as Missing.
  EXPECT_EQ(pathStatus(joinPath(path, "under a file")), PathStatus::Missing);
  EXPECT_EQ(readFile(path), std::nullopt);
}

TEST(Win32Files, RenameReplacesAndRenameNoReplaceRefuses) {
  std::string dir = scratch("rename");
  std::string from = joinPath(dir, "מכירות 5.3.2024.pdf.part.pdf");
  std::string to = joinPath(dir, "מכירות 5.3.2024.pdf");

  ASSERT_TRUE(writeFileSynced(to, "old").ok());
  ASSERT_TRUE(writeFileSynced(from, "new").ok());
  EXPECT_TRUE(renameReplace(from, to).ok());
  EXPECT_EQ(readFile(to), "new");
  EXPECT_EQ(pathStatus(from), PathStatus::Missing);

  ASSERT_TRUE(writeFileSynced(from, "newer").ok());
  bool exists = false;
  // exists separates a taken name from other failures, the message names the call that failed, and
  // neither file may have changed.
  auto refused = renameNoReplace(from, to, exists);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(exists);
  EXPECT_NE(refused.message().find("MoveFileExW"), std::string::npos) << refused.message();
  EXPECT_EQ(readFile(to), "new");
  EXPECT_EQ(readFile(from), "newer");

  std::string free = joinPath(dir, "מכירות (2).pdf");
  // exists is still true from the refused rename, so this also checks that a success resets it.
  EXPECT_TRUE(renameNoReplace(from, free, exists).ok());
  EXPECT_FALSE(exists);
  EXPECT_EQ(readFile(free), "newer");

  // A rename that fails for another reason is not mistaken for a taken name.
  EXPECT_FALSE(renameNoReplace(joinPath(dir, "missing"), joinPath(dir, "y"), exists).ok());
  EXPECT_FALSE(exists);
}

TEST(Win32Files, ReplacingAFileThatIsBeingReadWaitsForTheReader) {
  std::string dir = scratch("held");
  std::string from = joinPath(dir, "data.json.tmp");
  std::string to = joinPath(dir, "data.json");
  ASSERT_TRUE(writeFileSynced(to, "old").ok());
  ASSERT_TRUE(writeFileSynced(from, "new").ok());
  HANDLE reader = openAsReader(to);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The handle stays open for about 300 ms while the rename is already being tried, so success
  // means that renameReplace kept trying until the reader was gone.
  std::thread closer([reader] {
    ::Sleep(300);
    ::CloseHandle(reader);
  });
  auto renamed = renameReplace(from, to);
  // Joined before the next ASSERT can leave the test, since destroying a thread that is still
  // joinable terminates the process.
  closer.join();
  EXPECT_TRUE(renamed.ok()) << renamed.message();
  EXPECT_EQ(readFile(to), "new");

  // A reader that stays longer than the retries: the rename fails, and both files are whole.
  ASSERT_TRUE(writeFileSynced(from, "newer").ok());
  HANDLE stays = openAsReader(to);
  // The handle is closed only after this call returns, so the retries have to give up by
  // themselves.
  auto refused = renameReplace(from, to);
  ::CloseHandle(stays);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(readFile(to), "new");
  EXPECT_EQ(readFile(from), "newer");
}

TEST(Win32Random, DrawsAreFullAndDiffer) {
  std::set<std::string> draws;
  for (int i = 0; i < 8; ++i) {
    unsigned char bytes[24] = {};
    ASSERT_TRUE(randomBytes(bytes, sizeof bytes));
    draws.insert(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  }
  // Two equal draws of 24 bytes are practically impossible, so a smaller set means a source that
  // repeats itself.
  EXPECT_EQ(draws.size(), 8u);
  std::vector<unsigned char> large(3 << 20);
  ASSERT_TRUE(randomBytes(large.data(), large.size()));
  // A request of 3145728 bytes has to be filled to its end: the buffer starts as zeros, and a fill
  // that stopped early would leave the last 4096 that way.
  EXPECT_NE(std::count(large.end() - 4096, large.end(), 0), 4096);
}

// Only run as the child of the test below.
TEST(Win32Processes, DISABLED_Sleeper) { ::Sleep(30000); }

TEST(Win32Processes, AProgramThatOutlivesItsDeadlineIsKilled) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  auto start = std::chrono::steady_clock::now();
  // The test program starts itself again with a filter that selects only the sleeper, which would
  // run for 30 seconds against a deadline of 500 ms. The result is true although the child is
  // killed; a program that cannot be started gives false, as the missing path below shows.
  EXPECT_TRUE(runHidden({narrow(self), "--gtest_also_run_disabled_tests",
                         "--gtest_filter=Win32Processes.DISABLED_Sleeper"},
                        std::chrono::milliseconds(500)));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_FALSE(runHidden({"C:\\no such folder\\none.exe"}, std::chrono::seconds(1)));
  EXPECT_FALSE(startDetached({"C:\\no such folder\\none.exe"}, false));
}
