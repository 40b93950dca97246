/*
 * Checks the HTTP layer from its text helpers up to a whole request. Table-driven tests feed
 * literal inputs to the helpers for reply bodies, paths, request origin and request bodies, and
 * the apiRoute tests call that wrapper directly with small lambdas in place of real handlers. The
 * quit test alone goes through the root handler, so it also needs a matching host and path. The
 * listening address and the thread starter are process-wide state: tests that depend on them set
 * them first.
 */
#include "app/routes.h"
#include "server/envelope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <system_error>

#include "platform/thread.h"
#include "print/pdf.h"
#include "server/token.h"

namespace {

TEST(ReplyBody, IsCompactWithTheFiveEscapesAndOneLineFeed) {
  struct Case {
    std::string json, want;
  } cases[] = {
      {R"({ "ok" : true })", "{\"ok\":true}\n"},
      {R"(["<a href='x'>&amp;</a>"])",
       "[\"\\u003ca href='x'\\u003e\\u0026amp;\\u003c/a\\u003e\"]\n"},
      {"\"\xE2\x80\xA8\xE2\x80\xA9\"", "\"\\u2028\\u2029\"\n"},
      {R"([1.50, 1e2, "\u00e9\n"])", "[1.50,1e2,\"\\u00e9\\n\"]\n"},  // as written, not re-encoded
  };
  for (const auto& c : cases) EXPECT_EQ(replyBody(c.json), c.want) << c.json;
}

// A trailing slash survives cleaning, so /api/ping/ and /api/ping remain different paths. Going up
// from the root stays at the root: /.. gives /.
TEST(CleanPath, RemovesDoubledSlashesAndDotSegments) {
  struct Case {
    std::string path, want;
  } cases[] = {
      {"/", "/"},
      {"/api/ping", "/api/ping"},
      {"/api//ping", "/api/ping"},
      {"/api/./ping", "/api/ping"},
      {"/x/../api/ping", "/api/ping"},
      {"/..", "/"},
      {"/api/ping/", "/api/ping/"},
      {"//", "/"},
      {"/a//b/", "/a/b/"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.path), c.want) << c.path;
}

TEST(FromAnotherSite, TrustsOnlyTheProgramsOwnPagesOrSilence) {
  // The program's own origin depends on this port, so it must match the one in the rows below.
  setAddr(47938);
  struct Case {
    std::string fetchSite, origin;
    bool refused;
  } cases[] = {
      {"", "", false},             // a typed address, another program
      {"same-origin", "", false},  // the footer's link in the register window
      {"none", "", false},         // opened by the user
      {"same-origin", "http://127.0.0.1:47938", false},
      {"same-site", "", true},  // 127.0.0.1 on another port
      {"cross-site", "", true},
      {"", "http://127.0.0.1:8700", true},
      {"", "http://localhost:47938", true},
      {"", "null", true},  // a sandboxed frame
      {"same-origin", "http://evil.example", true},
  };
  // Either header is enough to refuse: a same-origin fetch site does not rescue a foreign Origin.
  // An empty string in a row means the header is absent, not sent empty.
  for (const auto& c : cases) {
    Request r;
    if (!c.fetchSite.empty()) r.headers.emplace_back("sec-fetch-site", c.fetchSite);
    if (!c.origin.empty()) r.headers.emplace_back("Origin", c.origin);
    EXPECT_EQ(fromAnotherSite(r), c.refused) << c.fetchSite << " " << c.origin;
  }
}

// The token header is added even when the token is empty. The path is a placeholder for tests that
// call apiRoute directly; a test going through the root handler must replace it and set the host.
Request apiRequest(std::string method, std::string token) {
  Request r;
  r.method = std::move(method);
  r.path = "/api/x";
  r.headers.emplace_back("x-token", std::move(token));
  return r;
}

// The name must match in exact case. The first match wins, and a missing header reads the same as
// an empty one.
std::string header(const Reply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers)
    if (key == name) return value;
  return "";
}

TEST(ApiRoute, ChecksTheTokenFirstThenTheMethod) {
  auto ok = [](const Request&) { return Answer::nothing(); };
  // Shows that the token comparison is case-sensitive, which needs a token with at least one
  // letter in it.
  std::string upper = sessionToken();
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string method, token;
    int status;
    std::string body;
  } cases[] = {
      {"GET", sessionToken(), 200, "{\"ok\":true}\n"},
      {"POST", sessionToken(), 200, "{\"ok\":true}\n"},
      {"GET", "", 403, "forbidden\n"},
      {"GET", upper, 403, "forbidden\n"},
      {"GET", sessionToken() + "0", 403, "forbidden\n"},
      {"PUT", "", 403, "forbidden\n"},
      {"PUT", sessionToken(), 405, "method\n"},
      {"get", sessionToken(), 405, "method\n"},
      {"OPTIONS", sessionToken(), 405, "method\n"},
  };
  // PUT with an empty token is wrong on both counts and gets 403, not 405, which pins the order of
  // the checks. Lowercase "get" gets 405, so methods match by exact case.
  for (const auto& c : cases) {
    Reply reply = apiRoute(ok, apiRequest(c.method, c.token));
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.token;
    EXPECT_EQ(reply.body, c.body) << c.method << " " << c.token;
  }
}

TEST(ApiRoute, WritesResultsAndErrorsAsJSON) {
  Request r = apiRequest("POST", sessionToken());
  Reply error = apiRoute([](const Request&) { return Error{kBadBody}; }, r);
  EXPECT_EQ(error.status, 400);
  // The expected text is joined without escaping, so this holds only while kBadBody has no
  // character that JSON or replyBody would escape.
  EXPECT_EQ(error.body, std::string("{\"error\":\"") + kBadBody + "\"}\n");
  EXPECT_EQ(header(error, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(header(error, "Cache-Control"), "no-store");

  Reply value = apiRoute([](const Request&) { return Answer::json(R"({"b": [1, "<"]})"); }, r);
  EXPECT_EQ(value.status, 200);
  EXPECT_EQ(value.body, "{\"b\":[1,\"\\u003c\"]}\n");
  EXPECT_FALSE(value.close);
}

TEST(ApiRoute, ClosesTheConnectionAfterABodyCutAtTheCap) {
  Request r = apiRequest("POST", sessionToken());
  // The handler succeeds, so the cut body alone accounts for the close; the previous test shows
  // close staying false without it.
  r.bodyCut = true;
  EXPECT_TRUE(apiRoute([](const Request&) { return Answer::nothing(); }, r).close);
}

TEST(ApiRoute, AnswersTheRoutesFailureMessageWhenTheHandlerThrows) {
  Request r = apiRequest("POST", sessionToken());
  std::function<void()> throws[] = {
      [] {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      },
      [] { throw std::bad_alloc(); },
  };
  for (const auto& raise : throws) {
    Reply reply = apiRoute(
        [&](const Request&) -> ApiResult {
          raise();
          return Answer::nothing();
        },
        r, kPdfFailed);
    EXPECT_EQ(reply.status, 400);
    // Comparing parsed values keeps the check independent of how the message's characters are
    // escaped in the body.
    EXPECT_EQ(Json::parse(reply.body), (Json{{"error", kPdfFailed}}));
  }
}

// The system has no thread to give while it lives.
struct NoThreads {
  NoThreads() {
    platform::setThreadStarter([](std::function<void()>) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
  }
  // Runs even when a failed ASSERT leaves the test early, so the throwing starter does not leak
  // into later tests.
  ~NoThreads() { platform::setThreadStarter(nullptr); }
};

TEST(Routes, AQuitEndsTheProgramAMomentAfterItsReplyWithNoThreadToBeHad) {
  setAddr(47938);
  // std::promise can only be moved; holding it through a shared_ptr keeps the lambda copyable, as
  // std::function requires.
  auto quit = std::make_shared<std::promise<void>>();
  std::future<void> quitting = quit->get_future();
  RootHandler root = handler([quit] { quit->set_value(); });
  // Placed after the handler is built, so the refusal covers the request and the wait for the
  // quit, not the setup.
  NoThreads noThreads;
  Request r = apiRequest("POST", sessionToken());
  r.host = addr();
  r.path = "/api/quit";
  // Taken before the request, so the 300 ms lower bound below spans handling the request as well
  // as the delay before the quit.
  const auto asked = std::chrono::steady_clock::now();
  Reply reply = root(r);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"ok\":true}\n");
  // The bounded wait turns a quit that never comes into a failure after five seconds instead of a
  // hang.
  ASSERT_EQ(quitting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
}

TEST(ReadBody, DecodesTheFirstValueWithMembersMatchedWithoutCase) {
  struct Case {
    std::string body;
    bool ok;
    std::string url;
  } cases[] = {
      {R"({"url":"https://a"})", true, "https://a"},
      {R"({"URL":"https://a"} trailing junk)", true, "https://a"},
      {R"(  {"Url":"x","other":5})", true, "x"},
      {R"({"url":null})", true, ""},
      {"null", true, ""},
      {R"({"url":5})", false, ""},
      {R"(["https://a"])", false, ""},
      {"", false, ""},
      {"{\"url\":", false, ""},
      {"nope", false, ""},
  };
  for (const auto& c : cases) {
    Request r;
    r.body = c.body;
    // Fresh for each row, so a value read from an earlier body cannot satisfy a later one.
    std::string url;
    // The callback's result decides the outcome along with the parse: a number for url fails,
    // while a null url, or null as the whole body, succeeds and leaves the string empty.
    auto read = readBody(r, [&](const Fields& f) { return f.text("url", url); });
    EXPECT_EQ(read.ok(), c.ok) << c.body;
    if (!read) {
      EXPECT_EQ(read.message(), kBadBody);
    } else {
      EXPECT_EQ(url, c.url) << c.body;
    }
  }
}

}  // namespace
