/*
 * Writes small files to the temporary folder and reads them back through the stored JSON
 * functions. appendStoredJson and readStoredJson give the value byte for byte, while
 * appendStoredReply gives it compacted. Both append functions add to a text already begun, and on
 * failure must leave that text as it was.
 */
#include "store/stored_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(StoredJson, AppendsTheOneValueOfTheFileOrLeavesTheTextAsItWas) {
  fs::path file =
      fs::temp_directory_path() /
      ("plim-stored-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  struct Case {
    std::string content;
    bool ok;
    std::string value;
  } cases[] = {
      {"{\"a\": [1, 2.50]}", true, "{\"a\": [1, 2.50]}"},
      {" \r\n\t{\"a\":1}\n\n", true, "{\"a\":1}"},
      {"\xEF\xBB\xBFnull", true, "null"},
      {"\"\\ud83d\"", true, "\"\\ud83d\""},
      {"{\"a\":1} x", false, ""},
      {"{\"a\":", false, ""},
      {"", false, ""},
      {"\xEF\xBB\xBF", false, ""},
  };
  for (const auto& c : cases) {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is read. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << c.content;
    std::string out = "{\"data\":";
    EXPECT_EQ(appendStoredJson(file.string(), out), c.ok) << c.content;
    EXPECT_EQ(out, "{\"data\":" + c.value) << c.content;
    EXPECT_EQ(readStoredJson(file.string()).value_or("(none)"), c.ok ? c.value : "(none)")
        << c.content;
  }
  // With the file gone, the same path now tests a missing file.
  fs::remove(file);
  std::string out = "kept";
  EXPECT_FALSE(appendStoredJson(file.string(), out));
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(appendStoredJson(fs::temp_directory_path().string(), out));  // a folder
  EXPECT_EQ(out, "kept");
}

}  // namespace

namespace {

// The reply form of the same files: checked and compacted in one pass, or left out whole.
TEST(StoredJson, AppendsTheReplyFormOfTheOneValueOrNothing) {
  // The name differs from that of the test above, so the two cannot overwrite each other's file
  // when run side by side.
  fs::path file =
      fs::temp_directory_path() /
      ("plim-stored-reply-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  struct Case {
    std::string content;
    bool ok;
    std::string value;
  } cases[] = {
      {"{\"a\": [1, 2.50]}", true, "{\"a\":[1,2.50]}"},
      {" \r\n\t{\"a\":\"<&>\"}\n\n", true, "{\"a\":\"\\u003c\\u0026\\u003e\"}"},
      {"\xEF\xBB\xBFnull", true, "null"},
      {"\"\\ud83d\"", true, "\"\\ud83d\""},
      {"{\"a\":\"<\"} x", false, ""},
      {"{\"a\":\"<\"", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.content;
    std::string out = "{\"data\":";
    EXPECT_EQ(appendStoredReply(file.string(), out), c.ok) << c.content;
    // For the value followed by x, a complete value comes before the fault, yet none of it may
    // remain in the output.
    EXPECT_EQ(out, "{\"data\":" + c.value) << c.content;
  }
  fs::remove(file);
  std::string out = "kept";
  EXPECT_FALSE(appendStoredReply(file.string(), out));
  EXPECT_EQ(out, "kept");
}

}  // namespace
