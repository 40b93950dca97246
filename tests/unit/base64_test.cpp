// Base64: the strict reading for the pictures of a Word document.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/base64.h"

namespace {

TEST(Base64Test, Decodes) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"AAAA", std::string(3, '\0')},
      {"iVBORw0KGgo=", "\x89PNG\r\n\x1A\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeBase64(c.in), c.out) << "input: " << c.in;
}

TEST(Base64Test, RefusesAnythingNotStrict) {
  const char* cases[] = {
      "Zg",         // padding left out
      "Zm8",        // padding left out
      "Zg=",        // padding cut short
      "Zg===",      // one "=" too many
      "Z===",       // three "="
      "====",       // nothing but padding
      "Zg==Zm9v",   // padding before the end
      "Zm=v",       // "=" inside a group
      "Zm9v\n",     // a line feed
      "Zm9v Zm9v",  // a space
      "Zm9-",       // the URL-safe alphabet
      "Zm9_",
      "Zm9\xC3\xA9",  // a byte outside ASCII
  };
  for (const char* c : cases) EXPECT_EQ(decodeBase64(c), std::nullopt) << "input: " << c;
}

}  // namespace
