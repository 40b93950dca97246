// The body check that trails a request body as it arrives, on the connection's thread for a small
// body and on a thread of its own for a large one.
#include "server/json_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string document(std::size_t sales) {
  std::string text = "{\"sales\":[";
  for (std::size_t i = 0; i < sales; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":"s)" + std::to_string(i) +
            R"(","name":"קפה הפוך","price":12.5,"qty":2,"note":"a \"b\" <c>","void":false})";
  }
  return text + "]}";
}

// What the watch records for `body` when it arrives `step` bytes at a time into a buffer that
// moves as it grows, as a connection's does.
CheckedBody watched(const std::string& body, std::size_t step) {
  JsonBodyWatch watch(true);
  std::string buffer;
  for (std::size_t at = 0; at < body.size(); at += step) {
    const std::size_t n = std::min(step, body.size() - at);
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

TEST(JsonBodyWatch, FindsTheSameValueAsReadingTheWholeBody) {
  const std::string small = document(10);
  const std::string large = document(40'000);  // several megabytes: checked on a thread of its own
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
    const CheckedBody found = watched(c.body, c.step);
    const auto whole = rawjson::firstValue(c.body);
    EXPECT_TRUE(found.checked);
    ASSERT_EQ(found.value.has_value(), whole.has_value());
    if (whole) {
      EXPECT_EQ(found.value->begin, whole->begin);
      EXPECT_EQ(found.value->end, whole->end);
    }
  }
}

TEST(JsonBodyWatch, LeavesTheBodyUncheckedForOtherRoutes) {
  JsonBodyWatch watch(false);
  const std::string body = document(10);
  watch.arrived(body);
  Request req;
  req.body = body;
  watch.ended(req);
  EXPECT_FALSE(req.bodyJson.checked);
}

}  // namespace
