/*
 * Fixes the text form of the preferences file in both directions: prefsText must write these exact
 * bytes, and parsePrefs must take from a damaged or odd file whatever is usable and leave the
 * defaults for the rest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "store/prefs_file.h"

namespace {

TEST(PrefsFile, WritesTheExactFileForm) {
  struct Case {
    const char* label;
    bool accepted;
    std::vector<std::string> seen;
    std::string want;
  } cases[] = {
      {"defaults", false, {}, "{\n \"accepted\": false\n}"},
      {"accepted, nothing seen", true, {}, "{\n \"accepted\": true\n}"},
      {"seen in byte order",
       false,
       {"b", "\xC3\xA9", "Z", "a"},
       "{\n \"accepted\": false,\n \"seen\": {\n  \"Z\": true,\n  \"a\": true,\n  \"b\": true,\n  "
       "\"\xC3\xA9\": true\n }\n}"},
      {"keys escaped",
       true,
       {"q\"\\\n"},
       "{\n \"accepted\": true,\n \"seen\": {\n  \"q\\\"\\\\\\n\": true\n }\n}"},
  };
  for (const auto& c : cases) {
    Prefs prefs;
    prefs.Accepted = c.accepted;
    for (const auto& id : c.seen) prefs.Seen[id] = true;
    // The indent is one space per level, there is no newline at the end, and seen is left out when
    // empty. Byte order puts Z before a, and the two-byte letter after both.
    EXPECT_EQ(prefsText(prefs), c.want) << c.label;
  }
}

TEST(PrefsFile, ReadsWhatItCanAndSkipsTheRest) {
  using Seen = std::map<std::string, bool>;
  // Text that is not one whole JSON object gives the defaults, even where accepted was readable
  // before the cut. Inside a whole object each member stands alone: a bad accepted does not cost
  // seen its entries, but one value that is not a boolean, like y, empties all of seen.
  struct Case {
    const char* text;
    bool accepted;
    Seen seen;
  } cases[] = {
      {"", false, {}},
      {"not json", false, {}},
      {"{\"accepted\": true, \"seen\": {\"x\": true}", false, {}},  // cut off
      {"[true]", false, {}},
      {"{\"accepted\": true}", true, {}},
      {"{\"accepted\": \"yes\", \"seen\": {\"x\": true}}", false, {{"x", true}}},
      {"{\"accepted\": true, \"seen\": [\"x\"]}", true, {}},
      {"{\"accepted\": true, \"seen\": {\"x\": true, \"y\": 1}}", true, {}},
      {"{\"Accepted\": true, \"other\": 5, \"SEEN\": {\"x\": true}}", true, {{"x", true}}},
      {"{\"accepted\": null, \"seen\": null}", false, {}},
  };
  for (const auto& c : cases) {
    Prefs prefs = parsePrefs(c.text);
    EXPECT_EQ(prefs.Accepted, c.accepted) << c.text;
    EXPECT_EQ(prefs.Seen, c.seen) << c.text;
  }
}

TEST(PrefsFile, ReadsBackWhatItWrites) {
  // The ids hold a quote, a letter beyond ASCII and the signs < & >, so escaping and reading must
  // undo each other.
  Prefs prefs{true, {{"news-1", true}, {"\xD7\x90\"<&>", true}, {"z", true}}};
  Prefs back = parsePrefs(prefsText(prefs));
  EXPECT_EQ(back.Accepted, prefs.Accepted);
  EXPECT_EQ(back.Seen, prefs.Seen);
}

}  // namespace
