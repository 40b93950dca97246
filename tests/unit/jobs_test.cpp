/*
 * Checks the in-memory table of print jobs and the reading of the request bodies that fill it. The
 * table takes its time from a function, so most tests add a job, move a fake clock and add
 * another, because old jobs are removed during an insertion and not during a read. Each insertion
 * first drops jobs past two hours, then the oldest ones while the data exceeds the byte cap. The
 * request tests check that the data member is passed on as its original text.
 */
#include "print/job_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "print/job_request.h"

namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
  // Far enough past the epoch that a time two hours earlier is still positive.
  JobClock::time_point now = JobClock::time_point() + 1000h;
  // The function keeps a pointer to this object and reads now at each call, so moving the clock
  // affects a table already built. The clock must outlive the table and stay in place, hence its
  // declaration first in each test.
  std::function<JobClock::time_point()> fn() {
    return [this] { return now; };
  }
};

// On failure the test is marked failed but goes on with "", an id that finds no job.
std::string add(JobTable& table, std::string data = "{}") {
  auto id = table.addJob(std::move(data), std::nullopt);
  EXPECT_TRUE(id.has_value());
  return id.value_or("");
}

TEST(JobTable, AJobExactly7200SecondsOldSurvivesThePruningAndOneTickOlderDoesNot) {
  FakeClock clock;
  JobTable table(clock.fn());
  std::string first = add(table);
  clock.now += 7200s;
  std::string second = add(table);
  EXPECT_NE(table.getJob(first), nullptr);

  // The first job is now 7200 s and 1 ns old, the second 1 ns. The add that follows is what
  // triggers the pruning.
  clock.now += 1ns;
  add(table);
  EXPECT_EQ(table.getJob(first), nullptr);
  EXPECT_NE(table.getJob(second), nullptr);
}

TEST(JobTable, ReadingNeverRemovesAJobWhateverItsAge) {
  FakeClock clock;
  JobTable table(clock.fn());
  std::string id = add(table, R"({"a":1})");
  clock.now += 3h;
  for (int i = 0; i < 3; ++i) {
    auto job = table.getJob(id);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Data, R"({"a":1})");
  }
  // The next insertion removes it.
  add(table);
  EXPECT_EQ(table.getJob(id), nullptr);
}

// Parts that are absent, empty or filled are three different states and must stay apart.
TEST(JobTable, ACopyKeepsTheJobAsStoredAndOutlivesItsRemoval) {
  FakeClock clock;
  JobTable table(clock.fn());
  auto none = table.addJob("", std::nullopt);
  auto empty = table.addJob("[1]", std::vector<std::string>{});
  auto some = table.addJob("\"x\"", std::vector<std::string>{"a", "</b>"});
  ASSERT_TRUE(none && empty && some);

  JobCopy copy = table.getJob(*some);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Made, clock.now);
  EXPECT_FALSE(table.getJob(*none)->Parts.has_value());
  EXPECT_EQ(table.getJob(*empty)->Parts, std::vector<std::string>{});

  // Pushes the jobs past two hours so that the next insertion removes them; the copy taken earlier
  // must still hold its contents.
  clock.now += 3h;
  add(table);
  EXPECT_EQ(table.getJob(*some), nullptr);
  EXPECT_EQ(copy->Data, "\"x\"");
  EXPECT_EQ(copy->Parts, (std::vector<std::string>{"a", "</b>"}));
}

// The cap counts bytes of data: 4 + 4 + 3 = 11 exceeds 10, so the oldest goes and 7 remain.
TEST(JobTable, PastTheByteCapTheOldestJobsGoFirstAndTheNewOneStays) {
  FakeClock clock;
  JobTable table(clock.fn(), 10);
  std::string a = add(table, "1234");
  std::string b = add(table, "5678");
  EXPECT_NE(table.getJob(a), nullptr);  // 8 bytes: within the cap

  std::string c = add(table, "abc");  // 11 bytes: the oldest goes
  EXPECT_EQ(table.getJob(a), nullptr);
  EXPECT_NE(table.getJob(b), nullptr);
  EXPECT_NE(table.getJob(c), nullptr);

  std::string big = add(table, "0123456789ABCDEF");  // over the cap on its own: kept alone
  EXPECT_EQ(table.getJob(b), nullptr);
  EXPECT_EQ(table.getJob(c), nullptr);
  EXPECT_NE(table.getJob(big), nullptr);

  // Aged jobs leave the count too: after two hours the big one is pruned before the cap is met.
  clock.now += 2h + 1s;
  // The two new jobs make exactly 10 bytes, which the cap allows. If the 16 bytes of the pruned
  // job were still counted, the second insertion would push out the first.
  std::string d = add(table, "12345");
  std::string e = add(table, "12345");
  EXPECT_NE(table.getJob(d), nullptr);
  EXPECT_NE(table.getJob(e), nullptr);
}

TEST(JobIds, AreTwentyLowerCaseHexDigitsAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto id = newID();
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(std::regex_match(*id, std::regex("[0-9a-f]{20}"))) << *id;
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(JobIds, TwoJobsInARowGetDifferentIdsAndStayReadable) {
  JobTable table;
  std::string a = add(table, "1");
  std::string b = add(table, "2");
  EXPECT_NE(a, b);
  EXPECT_EQ(table.getJob(a)->Data, "1");
  EXPECT_EQ(table.getJob(b)->Data, "2");
  // An id is matched whole: an empty one or one short of a digit finds nothing.
  EXPECT_EQ(table.getJob(""), nullptr);
  EXPECT_EQ(table.getJob(a.substr(1)), nullptr);
}

Request withBody(std::string body) {
  Request r;
  r.method = "POST";
  r.body = std::move(body);
  return r;
}

// Parsing the data and writing it again could turn 1.10 into 1.1, so its text is kept. Member
// names match whatever their case and the later one wins: "DATA" is 1, then "Data" makes it "2"
// with its quotes. A null member, or a body of null, leaves the fields empty, and text after the
// record is ignored.
TEST(JobRequest, KeepsTheDataBytesAsSentAndReadsTheOtherMembers) {
  using Parts = std::optional<std::vector<std::string>>;
  struct Case {
    std::string body;
    bool withName;
    std::string name, data;
    Parts parts;
  } cases[] = {
      // Numbers, escapes and white space inside the data stay as they were written; a lone
      // surrogate, which the page's JSON.stringify writes for a cut emoji, too.
      {R"({"data": {"a": 1.10, "t": "\ud83d\u003c" , "e": 1E2}, "parts": []})", false, "",
       R"({"a": 1.10, "t": "\ud83d\u003c" , "e": 1E2})", Parts(std::vector<std::string>{})},
      {R"({"name":"מכירות 5.3.2024","data":[1],"parts":["a","b"]})", true, "מכירות 5.3.2024", "[1]",
       Parts(std::vector<std::string>{"a", "b"})},
      {R"({"parts":null,"data":null})", false, "", "", std::nullopt},
      {"{}", true, "", "", std::nullopt},
      {"null", true, "", "", std::nullopt},
      {R"( {"DATA":1,"Data":"2","NAME":"n"} trailing text)", true, "n", R"("2")", std::nullopt},
      {R"({"name":5,"data":3})", false, "", "3", std::nullopt},  // print has no "name"
      {R"({"\ud800":1,"data":true})", false, "", "true", std::nullopt},
  };
  for (const auto& c : cases) {
    auto job = readJobRequest(withBody(c.body), c.withName);
    ASSERT_TRUE(job.has_value()) << c.body;
    EXPECT_EQ(job->name, c.name) << c.body;
    EXPECT_EQ(job->data, c.data) << c.body;
    EXPECT_EQ(job->parts, c.parts) << c.body;
  }
}

// The body must be a complete JSON object, or null as above; 01 is no JSON number. The parts must
// be an array of strings, and a name that is not a string is refused just where withName asks for
// it.
TEST(JobRequest, RefusesABodyThatIsNoRecord) {
  struct Case {
    std::string body;
    bool withName;
  } cases[] = {
      {"", false},
      {"[]", false},
      {R"([{"data":1}])", false},
      {"\"text\"", false},
      {R"({"data":1)", false},
      {R"({"data":01})", false},
      {R"({"parts":"a"})", false},
      {R"({"parts":[1]})", false},
      {R"({"parts":{}})", false},
      {R"({"name":5})", true},
      {R"({"name":["a"]})", true},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(readJobRequest(withBody(c.body), c.withName).has_value()) << c.body;
}

}  // namespace
