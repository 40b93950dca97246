// The ZIP writer, read back by an independent small reader (zip_reader.h).
#include "print/zip.h"

#include "tests/unit/zip_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using zipreader::readZip;

// The fixed seed gives the same bytes on each run.
std::string randomBytes(std::size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

TEST(ZipTest, Crc32OfTheCheckString) {
  EXPECT_EQ(zipCrc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(zipCrc32(""), 0u);
}

TEST(ZipTest, EntriesReadBackInOrder) {
  const std::string random = randomBytes(300000);  // incompressible, several Deflate blocks
  const std::string repeated(1 << 20, 'x');
  const std::vector<ZipEntry> entries = {{"[Content_Types].xml", "<Types/>"},
                                         {"empty", ""},
                                         {"word/media/pic1.png", random},
                                         {"dir/repeated.txt", repeated}};
  Result<std::string> result = zipArchive(entries);
  ASSERT_TRUE(result.ok()) << result.message();
  // The bound is 300000 + 1048576 / 100 = 310485 bytes: the random entry may hardly grow, and the
  // megabyte of x has to shrink to about a hundredth.
  EXPECT_LT(result->size(), random.size() + repeated.size() / 100);

  auto read = readZip(*result);
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    // Compared inside EXPECT_TRUE so that a mismatch prints the entry's name and not a megabyte of
    // data.
    EXPECT_TRUE(read[i].data == entries[i].data) << entries[i].name;
  }
}

TEST(ZipTest, NoEntriesIsTheEndRecordAlone) {
  Result<std::string> result = zipArchive({});
  ASSERT_TRUE(result.ok());
  // The end record takes 22 bytes: four of signature, then 18 zeros for the counts, the
  // directory's size and offset, and the comment length.
  EXPECT_EQ(*result, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST(ZipTest, RefusesWhatTheFormatCannotHoldWithoutZip64) {
  // One byte more than a 16-bit length field can hold.
  const std::string longName(65536, 'n');
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  const std::vector<Case> cases = {
      {"65535 entries", std::vector<ZipEntry>(65535, ZipEntry{"a", ""})},
      {"an empty name", {{"ok", "x"}, {"", "x"}}},
      {"a name of 65536 bytes", {{longName, "x"}}},
  };
  for (const Case& c : cases) {
    Result<std::string> result = zipArchive(c.entries);
    EXPECT_FALSE(result.ok()) << c.what;
  }
  // The largest count accepted: in the 16-bit count field, 65535 (0xFFFF) is the mark of a Zip64
  // archive.
  EXPECT_TRUE(zipArchive(std::vector<ZipEntry>(65534, ZipEntry{"a", ""})).ok());
}

}  // namespace
