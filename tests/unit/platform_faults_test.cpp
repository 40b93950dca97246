// The save functions of the platform layer when the disk fails them, on Linux and under wine: each
// open, write, sync and rename they make fails in turn, and every such fault must come back as a
// failure, with no file left that the caller did not have before.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/syscalls.h"
#include "store/safe_write.h"
#include "tests/unit/save_faults.h"

using namespace platform;

// Hebrew and a zero byte: nothing of it may be cut short on the way.
const std::string kBytes = std::string("שורה ראשונה\n") + std::string(1, '\0') + "סוף";

TEST(SaveFaults, WriteFileSyncedReportsEveryFailureAndLeavesNoPartOfTheFile) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    std::string path = joinPath(dir, "קובץ.json");
    Result<void> saved = fault.during([&] { return writeFileSynced(path, kBytes); });
    EXPECT_EQ(!saved, fault.fired());
    if (!saved) {
      EXPECT_NE(saved.message().find(path), std::string::npos) << saved.message();
      EXPECT_EQ(filesIn(dir), Names{});
    } else {
      EXPECT_EQ(readFile(path), kBytes);
    }
  };
  failEachCallInTurn<&Syscalls::open>("open", attempt);
  failEachCallInTurn<&Syscalls::write>("write", attempt);
  failEachCallInTurn<&Syscalls::sync>("sync", attempt);
}

TEST(SaveFaults, CreateFileExclusiveRemovesTheFileItCouldNotWrite) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    std::string path = joinPath(dir, "חדש.csv");
    bool exists = true;
    Result<void> saved = fault.during([&] { return createFileExclusive(path, kBytes, exists); });
    EXPECT_EQ(!saved, fault.fired());
    EXPECT_FALSE(exists) << "a failing disk is no taken name";
    if (!saved) {
      EXPECT_EQ(filesIn(dir), Names{});
    } else {
      EXPECT_EQ(readFile(path), kBytes);
    }
  };
  failEachCallInTurn<&Syscalls::open>("open", attempt);
  failEachCallInTurn<&Syscalls::write>("write", attempt);
}

TEST(SaveFaults, AFailedRenameLeavesBothFilesAsTheyWere) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    std::string from = joinPath(dir, "a.tmp"), to = joinPath(dir, "a");
    ASSERT_TRUE(writeFileSynced(from, "new").ok());
    ASSERT_TRUE(writeFileSynced(to, "old").ok());
    Result<void> saved = fault.during([&] { return renameReplace(from, to); });
    EXPECT_EQ(!saved, fault.fired());
    if (!saved) {
      EXPECT_EQ(readFile(from), "new");
      EXPECT_EQ(readFile(to), "old");
    } else {
      EXPECT_EQ(filesIn(dir), Names{"a"});
      EXPECT_EQ(readFile(to), "new");
    }
  };
  failEachCallInTurn<&Syscalls::rename>("rename", attempt);
}

TEST(SaveFaults, AFailedNoReplaceRenameIsNoTakenNameAndMovesNothing) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    std::string from = joinPath(dir, "p.part.pdf"), to = joinPath(dir, "p.pdf");
    ASSERT_TRUE(writeFileSynced(from, kBytes).ok());
    bool exists = true;
    Result<void> saved = fault.during([&] { return renameNoReplace(from, to, exists); });
    EXPECT_EQ(!saved, fault.fired());
    EXPECT_FALSE(exists);
    EXPECT_EQ(filesIn(dir), saved ? Names{"p.pdf"} : Names{"p.part.pdf"});
  };
  failEachCallInTurn<&Syscalls::renameNoReplace>("renameNoReplace", attempt);
}

// Where the system makes a rename durable by itself, the folder sync makes no call to fail.
TEST(SaveFaults, AFailedFolderSyncIsReported) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    Result<void> saved = fault.during([&] { return syncFolder(dir); });
    EXPECT_EQ(!saved, fault.fired());
  };
  failEachCallInTurn<&Syscalls::open>("open", attempt);
  failEachCallInTurn<&Syscalls::sync>("sync", attempt);
}

// The whole safe write: a failure leaves the old content whole, and success means the new one is
// in place, even when only the folder sync after the rename failed.
TEST(SaveFaults, WriteFileSafeKeepsTheOldFileWholeWhateverCallFails) {
  auto attempt = [](auto& fault) {
    std::string dir = freshFolder();
    std::string path = joinPath(dir, "data.json");
    ASSERT_TRUE(writeFileSynced(path, "{\"old\":1}").ok());
    Result<void> saved = fault.during([&] { return writeFileSafe(path, kBytes); });
    EXPECT_EQ(readFile(path), saved ? kBytes : "{\"old\":1}");
    if (!fault.fired()) {
      EXPECT_TRUE(saved.ok()) << saved.message();
    }
  };
  failEachCallInTurn<&Syscalls::open>("open", attempt);
  failEachCallInTurn<&Syscalls::write>("write", attempt);
  failEachCallInTurn<&Syscalls::sync>("sync", attempt);
  failEachCallInTurn<&Syscalls::rename>("rename", attempt);
}
