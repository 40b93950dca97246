// The POSIX save functions where their system differs: a close that fails after it has closed,
// the hard link that stands in for the no-replace rename, interrupted and short writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/syscalls.h"
#include "tests/unit/save_faults.h"

using namespace platform;

namespace {

// A file system that knows no RENAME_NOREPLACE answers so.
int noNoReplaceRename(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

}  // namespace

// On a network file system the last data can fail at close, which still closes the descriptor.
TEST(PosixSaveFaults, AFailingCloseIsAFailedSaveAndTakesTheFileAway) {
  ReplacedCall closeFails(syscalls.close, [](int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
  });
  std::string dir = freshFolder();
  bool exists = true;
  for (const Result<void>& saved : {writeFileSynced(joinPath(dir, "a"), "bytes"),
                                    createFileExclusive(joinPath(dir, "b"), "bytes", exists)}) {
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.message().rfind("close ", 0), 0u) << saved.message();
  }
  EXPECT_FALSE(exists);
  EXPECT_EQ(filesIn(dir), Names{});
}

TEST(PosixSaveFaults, ATakenNameIsReportedAndItsFileLeftAlone) {
  std::string path = joinPath(freshFolder(), "taken");
  ASSERT_TRUE(writeFileSynced(path, "first").ok());
  bool exists = false;
  EXPECT_FALSE(createFileExclusive(path, "second", exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(readFile(path), "first");
}

TEST(PosixSaveFaults, WithoutTheNoReplaceRenameAHardLinkRefusesATakenName) {
  ReplacedCall noRename(syscalls.renameNoReplace, noNoReplaceRename);
  std::string dir = freshFolder();
  std::string from = joinPath(dir, "p.part"), to = joinPath(dir, "p.pdf");
  ASSERT_TRUE(writeFileSynced(from, "new").ok());
  ASSERT_TRUE(writeFileSynced(to, "old").ok());
  bool exists = false;
  EXPECT_FALSE(renameNoReplace(from, to, exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(readFile(from), "new");
  EXPECT_EQ(readFile(to), "old");
}

TEST(PosixSaveFaults, WithoutTheNoReplaceRenameAFailedLinkMovesNothing) {
  ReplacedCall noRename(syscalls.renameNoReplace, noNoReplaceRename);
  failEachCallInTurn<&Syscalls::link>("link", [](auto& fault) {
    std::string dir = freshFolder();
    std::string from = joinPath(dir, "p.part"), to = joinPath(dir, "p.pdf");
    ASSERT_TRUE(writeFileSynced(from, "new").ok());
    bool exists = true;
    Result<void> saved = fault.during([&] { return renameNoReplace(from, to, exists); });
    EXPECT_EQ(!saved, fault.fired());
    EXPECT_FALSE(exists);
    EXPECT_EQ(filesIn(dir), saved ? Names{"p.pdf"} : Names{"p.part"});
    if (saved) {
      EXPECT_EQ(readFile(to), "new");
    }
  });
}

// A signal may cut a write off before it wrote anything, or after a part: neither is a failure,
// and every byte still arrives.
TEST(PosixSaveFaults, InterruptedAndShortWritesStillWriteEveryByte) {
  std::string dir = freshFolder();
  const std::string bytes = "שורה של מכירה, ועוד אחת";
  {
    FailingCall<&Syscalls::write> interrupted(1, EINTR);
    EXPECT_TRUE(
        interrupted.during([&] { return writeFileSynced(joinPath(dir, "a"), bytes); }).ok());
    EXPECT_TRUE(interrupted.fired());
  }
  ReplacedCall threeBytesAtATime(syscalls.write, [](int fd, const void* data, size_t count) {
    return ::write(fd, data, std::min<size_t>(count, 3));
  });
  EXPECT_TRUE(writeFileSynced(joinPath(dir, "b"), bytes).ok());
  EXPECT_EQ(readFile(joinPath(dir, "a")), bytes);
  EXPECT_EQ(readFile(joinPath(dir, "b")), bytes);
}
