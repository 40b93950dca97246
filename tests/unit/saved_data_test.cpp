#include "store/saved_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/safe_write.h"
#include "store/stored_json.h"
#include "text/rawjson.h"
#include "text/reply_form.h"

namespace fs = std::filesystem;

namespace {

// A valid JSON value of random shape whose strings and gaps hold, now and then, what the reply
// form changes: white space outside strings, < > & and the line and paragraph separators inside.
std::string randomJson(std::mt19937& rnd, int depth) {
  auto one = [&](int n) { return static_cast<int>(rnd() % n); };
  auto gap = [&] { return one(8) == 0 ? std::string(" \n\t\r").substr(one(4), 1) : ""; };
  static const char* kPieces[] = {"a",
                                  "קפה",
                                  " ",
                                  "\\\"",
                                  "\\\\",
                                  "\\n",
                                  "<",
                                  ">",
                                  "&",
                                  "\xE2\x80\xA8",
                                  "\xE2\x80\xA9",
                                  "\xE2\x82\xAA",
                                  "\\u003c",
                                  "\\ud83d",
                                  "\xF0\x9F\x8D\xB0"};
  switch (depth > 3 ? one(3) : one(5)) {
    case 0:
      return std::to_string(one(1000) - 500) + (one(2) ? ".25" : "");
    case 1:
      return one(2) ? "true" : "null";
    case 2: {
      std::string s = "\"";
      for (int n = one(6); n > 0; --n) {
        // Rarely, so that many texts stay in the reply form.
        const int piece = one(40);
        s += kPieces[piece < 3 ? piece : piece < 36 ? 0 : piece - 36 + 3];
      }
      return s + "\"";
    }
    case 3: {
      std::string s = "[" + gap();
      for (int n = one(4); n > 0; --n) s += randomJson(rnd, depth + 1) + gap() + (n > 1 ? "," : "");
      return s + "]";
    }
    default: {
      std::string s = "{";
      for (int n = one(4); n > 0; --n)
        s += gap() + "\"k" + std::to_string(n) + "\"" + gap() + ":" + randomJson(rnd, depth + 1) +
             (n > 1 ? "," : "");
      return s + gap() + "}";
    }
  }
}

TEST(ReplyForm, AgreesWithTheCompactWriterOnRandomValues) {
  std::mt19937 rnd(::testing::UnitTest::GetInstance()->random_seed());
  int inForm = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string json = randomJson(rnd, 0);
    ASSERT_TRUE(rawjson::firstValue(json)) << json;
    const bool expected = rawjson::compact(json) == json;
    inForm += expected;
    ASSERT_EQ(rawjson::inReplyForm(json), expected) << json;
  }
  // Both answers were met often enough to mean something.
  EXPECT_GT(inForm, 2000);
  EXPECT_LT(inForm, 18000);
}

class SavedData : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = fs::temp_directory_path() /
            ("plim-saved-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  }
  void TearDown() override { fs::remove(file_); }

  void write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  // The file's last byte changed and its time of writing given back: the length and the time
  // stay those of the file before. Returns the broken bytes.
  std::string breakBehindTheProgramsBack() {
    const auto written = fs::last_write_time(file_);
    std::ifstream in(file_, std::ios::binary);
    std::string broken((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    broken.back() = ',';
    write(broken);
    fs::last_write_time(file_, written);
    return broken;
  }
  // What "/api/state" embeds, and whether the file went in unchecked.
  std::pair<std::string, bool> reply() {
    std::string out = "{\"data\":";
    bool asIs = false;
    if (!appendStoredReply(file_.string(), out,
                           [&](const platform::FileStamp& s, std::string_view b) {
                             return asIs = isSavedInReplyForm(file_.string(), s, b);
                           }))
      out += "null";
    return {out, asIs};
  }

  fs::path file_;
};

TEST_F(SavedData, TheLastSaveIsSentAsItStandsAndEveryOtherFileIsChecked) {
  const std::string doc = R"({"products":[{"name":"קפה שחור"}],"sales":[]})";
  write(doc);
  EXPECT_EQ(reply(), std::make_pair("{\"data\":" + doc, false)) << "not saved by this process";
  rememberSaved(file_.string());
  EXPECT_EQ(reply(), std::make_pair("{\"data\":" + doc, true));
  EXPECT_EQ(reply(), std::make_pair("{\"data\":" + doc, true)) << "and again";

  // Written behind the program's back with the same length, and given back its time: still
  // checked, and refused as broken.
  const std::string broken = breakBehindTheProgramsBack();
  EXPECT_EQ(reply(), std::make_pair(std::string("{\"data\":null"), false));

  // Replaced by another file of the same length: checked too.
  write(doc);
  rememberSaved(file_.string());
  fs::path other = file_.string() + ".other";
  std::ofstream(other, std::ios::binary) << broken;
  fs::last_write_time(other, fs::last_write_time(file_));
  fs::rename(other, file_);
  EXPECT_EQ(reply(), std::make_pair(std::string("{\"data\":null"), false));
}

TEST_F(SavedData, ASavedDocumentOutsideTheReplyFormIsCompactedAtEveryReading) {
  write("{\"a\": \"<b>\"}");
  rememberSaved(file_.string());
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(reply(), std::make_pair(std::string("{\"data\":{\"a\":\"\\u003cb\\u003e\"}"), false));
}

// A document checked at start-up is sent as it stands until the file changes; a file that a save
// would not have written as it is gets the check of every reading.
TEST_F(SavedData, AFileCheckedAtStartUpIsSentAsItStandsUntilItChanges) {
  const std::string doc = R"({"products":[{"name":"קפה שחור"}],"sales":[]})";
  const struct {
    std::string file;
    std::string sent;
    bool asIs;
  } cases[] = {
      {doc, doc, true},
      {doc + "\n", doc, false},                        // white space around the value
      {"{\"a\": 1}", "{\"a\":1}", false},              // outside the reply form
      {"\xEF\xBB\xBF" + doc, doc, false},              // a byte order mark, passed over
      {doc.substr(0, doc.size() - 1), "null", false},  // broken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(c.file);
    checkStoredAhead(file_.string());
    EXPECT_EQ(reply(), std::make_pair("{\"data\":" + c.sent, c.asIs));
  }

  write(doc);
  checkStoredAhead(file_.string());
  breakBehindTheProgramsBack();
  EXPECT_EQ(reply(), std::make_pair(std::string("{\"data\":null"), false));
}

// Saves one after another while other threads read: every reading is what the plain check gives
// for one of the documents saved, whether it went in unchecked or not.
TEST_F(SavedData, ReadingsWhileSavingGiveWhatThePlainCheckGives) {
  std::mt19937 rnd(::testing::UnitTest::GetInstance()->random_seed());
  std::vector<std::string> docs;
  std::set<std::string> answers = {"{\"data\":null"};
  for (int i = 0; i < 60; ++i) {
    docs.push_back("[" + randomJson(rnd, 1) + "," + std::to_string(i) + "]");
    answers.insert("{\"data\":" + rawjson::compact(docs.back()));
  }
  std::atomic<bool> saving = true;
  std::atomic<int> unchecked = 0;
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (saving) {
        auto [out, asIs] = reply();
        unchecked += asIs;
        EXPECT_TRUE(answers.count(out)) << out;
      }
    });
  }
  for (const auto& doc : docs) {
    ASSERT_TRUE(writeFileSafe(file_.string(), doc));
    rememberSaved(file_.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  saving = false;
  for (auto& reader : readers) reader.join();
  EXPECT_GT(unchecked, 0);
}

}  // namespace
