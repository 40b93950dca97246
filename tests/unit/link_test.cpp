// The addresses that may be handed to the browser.
#include <gtest/gtest.h>

#include "site/link.h"

namespace {

TEST(HttpsLink, OnlyHttpsAsWritten) {
  struct Case {
    const char* url;
    bool want;
  } cases[] = {
      {"https://dralen.example/", true},
      {"https://", true},
      {"http://dralen.example/", false},
      {"HTTPS://dralen.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {" https://dralen.example/", false},
      {"https:/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isHttpsLink(c.url), c.want) << c.url;
}

}  // namespace
