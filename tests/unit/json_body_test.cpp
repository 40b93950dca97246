// The body check that trails a request body as it arrives, on the connection's thread for a small
// body and on the workers for a large one.
#include "server/json_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// Every hand-over to the workers is lost while it lives, as a thread that never runs loses it.
struct HandOversLost {
  HandOversLost() {
    platform::setJobLoser([] { return true; });
  }
  ~HandOversLost() { platform::setJobLoser(nullptr); }
};

std::string document(std::size_t sales) {
  std::string text = "{\"sales\":[";
  for (std::size_t i = 0; i < sales; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":"s)" + std::to_string(i) +
            R"(","name":"קפה הפוך","price":12.5,"qty":2,"note":"a \"b\" <c>","void":false})";
  }
  return text + "]}";
}

// What the watch records for `body` when it arrives in pieces of at most `step` bytes (of random
// sizes with `random`) into a buffer that moves as it grows, as a connection's does.
CheckedBody watched(const std::string& body, std::size_t step, std::mt19937* random = nullptr) {
  platform::Workers workers(2);
  JsonBodyWatch watch(true, workers);
  std::string buffer;
  for (std::size_t at = 0, n = 0; at < body.size(); at += n) {
    n = std::min(random ? 1 + (*random)() % step : step, body.size() - at);
    if (buffer.capacity() < buffer.size() + n) watch.moving();
    buffer.append(body, at, n);
    watch.arrived(buffer);
  }
  watch.moving();
  Request req;
  req.body = std::move(buffer);
  watch.ended(req);
  return req.bodyJson;
}

void expectSameAsWhole(const std::string& body, const CheckedBody& found) {
  const auto whole = rawjson::firstValue(body);
  EXPECT_TRUE(found.checked);
  ASSERT_EQ(found.value.has_value(), whole.has_value());
  if (whole) {
    EXPECT_EQ(found.value->begin, whole->begin);
    EXPECT_EQ(found.value->end, whole->end);
  }
}

const std::string& large() {
  static const std::string text = document(40'000);  // several megabytes: checked on the workers
  return text;
}

TEST(JsonBodyWatch, FindsTheSameValueAsReadingTheWholeBody) {
  const std::string small = document(10);
  const std::string& large = ::large();
  ASSERT_GT(large.size(), 3u << 20);
  struct Case {
    std::string body;
    std::size_t step;
  } cases[] = {
      {small, 7},
      {large + " tail", 65536},
      {large + " tail", 1000},
      {large.substr(0, large.size() - 1), 65536},                   // broken off
      {large.substr(0, large.size() / 2) + "\x01" + large, 65536},  // broken early
      {"  " + std::string(3u << 20, '7'), 4096},  // a number that ends with the body
      {"\xEF\xBB\xBF" + large, 1},                // a byte order mark is no white space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40) + "... " + std::to_string(c.body.size()) + " bytes");
    expectSameAsWhole(c.body, watched(c.body, c.step));
    HandOversLost lost;
    expectSameAsWhole(c.body, watched(c.body, c.step));
  }
}

// Pieces of random sizes, and a fault at a random place or none, against one pass over the whole.
TEST(JsonBodyWatch, AgreesWithOnePassOnRandomArrivals) {
  std::mt19937 random(20240305);
  for (int round = 0; round < 12; ++round) {
    std::string body = large();
    const std::size_t at = random() % body.size();
    if (round % 3 == 0) body[at] = '\x01';  // broken
    if (round % 3 == 1) body.resize(at);    // cut off; else whole
    SCOPED_TRACE("round " + std::to_string(round) + ", at " + std::to_string(at));
    expectSameAsWhole(body, watched(body, 200'000, &random));
  }
}

// A large body is read in parts as it arrives, each part but the first a guess that is proven or
// thrown away at the end: whatever the body holds where the parts meet, the outcome is that of one
// pass.
TEST(JsonBodyWatch, ReadsALargeBodyInPartsAsInOnePass) {
  // Sales with short arrays of their own, and notes that look like a place where parts meet.
  std::string sales = R"({"sales":[)";
  for (int i = 0; sales.size() < (8u << 20); ++i) {
    if (i > 0) sales += ',';
    sales +=
        R"({"id":")" + std::to_string(i) + R"(","items":[{"p":1},{"p":2}],"note":"a},{\"b\"},{<"})";
  }
  sales += R"(],"settings":{"name":"דוכן"}})";
  std::string broken = sales;
  broken[broken.size() * 6 / 10] = '\x01';
  // Every guess falls inside one long string.
  std::string oneString = "[\"";
  while (oneString.size() < (8u << 20)) oneString += "},{},{";
  oneString += "\"]";
  std::mt19937 random(20261219);
  for (const auto& body : {sales, broken, oneString, sales.substr(0, sales.size() - 1)}) {
    SCOPED_TRACE(body.substr(0, 20) + "... " + std::to_string(body.size()) + " bytes");
    expectSameAsWhole(body, watched(body, 1 << 16));
    expectSameAsWhole(body, watched(body, 1 << 20, &random));
  }
}

TEST(JsonBodyWatch, LeavesTheBodyUncheckedForOtherRoutes) {
  platform::Workers workers(1);
  JsonBodyWatch watch(false, workers);
  const std::string body = document(10);
  watch.arrived(body);
  Request req;
  req.body = body;
  watch.ended(req);
  EXPECT_FALSE(req.bodyJson.checked);
}

}  // namespace
