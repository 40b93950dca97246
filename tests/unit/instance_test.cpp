/*
 * Checks the random tokens and the reading of a page that tells whether it comes from this
 * program, and with which version and token. newToken gives a new value on each call, while
 * sessionToken keeps returning the same one.
 */
#include "app/instance.h"

#include <gtest/gtest.h>

#include <set>

#include "server/token.h"

namespace {

TEST(NewToken, Is48LowerCaseHexDigitsAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string token = newToken();
    ASSERT_EQ(token.size(), 48u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(sessionToken(), sessionToken());
}

// The version and token may be missing from a page that is ours; they then read as empty strings.
// A candidate in the wrong form is passed over: "ABCD" is not lower case and TOKEN="ab" lacks the
// spaces, so the token is "cd".
TEST(ReadProbe, ReadsTheThreePatterns) {
  struct Case {
    std::string page;
    bool ours;
    std::string version, token;
  } cases[] = {
      {R"(<html data-app="DralenPlim" data-version="1.0.0"><script>var TOKEN = "ab12";)", true,
       "1.0.0", "ab12"},
      {R"(<html data-app="Other">)", false, "", ""},
      {R"(<html data-app="dralenplim">)", false, "", ""},
      {R"(<html data-app="DralenPlim">)", true, "", ""},
      // The first well-formed match counts, as a regular expression search would find it.
      {R"(data-app="" data-app="DralenPlim" data-version="x" data-version="2.1")", true, "2.1", ""},
      {R"(data-app="DralenPlim" var TOKEN = "ABCD" var TOKEN="ab" var TOKEN = "cd")", true, "",
       "cd"},
      {R"(data-app="DralenPlim1")", false, "", ""},
  };
  for (const auto& c : cases) {
    Probe probe = readProbe(c.page);
    EXPECT_EQ(probe.ours, c.ours) << c.page;
    EXPECT_EQ(probe.version, c.version) << c.page;
    EXPECT_EQ(probe.token, c.token) << c.page;
  }
}

}  // namespace
