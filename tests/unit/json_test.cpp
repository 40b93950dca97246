/*
 * Pins down how JSON text is cut out, cleaned and read into fields. JsonText finds the first value
 * of a text and repairs broken UTF-8 in its strings, and Fields can then read members of that
 * value by name into typed variables. jsonString decodes a single string value, and forEachMember
 * walks an object and hands over each value undecoded. The reads report failure through their
 * result, so the tests check that result together with what was stored.
 */
#include "text/json.h"

#include <gtest/gtest.h>

namespace {

// The text of the first value, or "(none)".
std::string firstValue(std::string_view text) {
  auto value = JsonText::first(text);
  // "(none)" is no JSON, so it cannot be mistaken for a value that was found.
  return value ? std::string(value->value()) : "(none)";
}

// Each byte that cannot be decoded gives its own replacement character: the three bytes of the
// surrogate give three. A sequence cut short does not swallow the quote after it, so the string
// still ends there.
TEST(JsonText, ReadsBytesThatAreNotUtf8AsTheReplacementCharacter) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"\"a\xFF"
       "b\"",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"[\"\xC3\"] tail \xFF", "[\"\xEF\xBF\xBD\"]"},                    // a sequence cut short
      {"\"\xED\xA0\x80\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
      {"\xFF{}", "(none)"},  // outside a string it is no JSON all the same
      {"\"\xD7\xA9\xD7\x9C\"", "\"\xD7\xA9\xD7\x9C\""},
  };
  for (const auto& c : cases) EXPECT_EQ(firstValue(c.text), c.want) << c.text;
}

// The whole pair works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. A
// high half followed by another escape is replaced alone, and that escape is still decoded.
TEST(JsonString, DecodesEscapesAndHalfASurrogatePairAsTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  } cases[] = {
      {R"("a\ud83d")", "a\xEF\xBF\xBD"},
      {R"("\ude00b")",
       "\xEF\xBF\xBD"
       "b"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a whole pair stays the emoji
      {R"("\\ud83d")", "\\ud83d"},                // an escaped backslash, no escape at all
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\"\/\b\f\n\r\t\u05e9")", "\"/\b\f\n\r\t\xD7\xA9"},
      {"5", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.want) << c.text;
}

std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(Fields, ReadsMembersWithoutRegardToCaseAndRefusesWrongTypes) {
  Fields f(R"({"Name":"a","NAME":"b","n":5,"f":1.5,"big":18446744073709551615,
               "list":["x","y"],"bad":["x",1],"flag":true,"none":null,"na\u006De2":"c"})");
  std::string text = "keep";
  EXPECT_TRUE(f.text("name", text));
  EXPECT_EQ(text, "b");  // the last matching member counts
  EXPECT_TRUE(f.text("none", text));
  EXPECT_EQ(text, "b");  // null leaves the field as it was
  EXPECT_TRUE(f.text("name2", text));
  EXPECT_EQ(text, "c");  // a name written with escapes
  EXPECT_FALSE(f.text("n", text));
  std::int64_t n = 0;
  EXPECT_TRUE(f.integer("N", n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(f.integer("f", n));
  // 18446744073709551615 is 2^64 - 1, past the largest signed 64-bit value, so it is refused and
  // not wrapped to -1.
  EXPECT_FALSE(f.integer("big", n));
  std::vector<std::string> list;
  EXPECT_TRUE(f.texts("list", list));
  EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(f.texts("bad", list));
  bool flag = false;
  EXPECT_TRUE(f.boolean("FLAG", flag));
  EXPECT_TRUE(flag);
}

TEST(Fields, AWrongTypeFailsEvenWhenAnotherMemberOfTheNameIsRight) {
  std::string url;
  // Both orders are tried, so neither the first nor the last match may hide the wrong type.
  for (const char* json : {R"({"url":5,"URL":"https://x"})", R"({"URL":"https://x","url":5})"})
    EXPECT_FALSE(Fields(json).text("url", url)) << json;
}

// Members the record does not have are never decoded: their size, depth or content cannot change
// what is read.
TEST(Fields, MembersTheRecordDoesNotHaveNeverCount) {
  // A million open brackets would exhaust the stack of a reader that recursed once for each level.
  std::string deep = nested(1000000);
  std::string cases[] = {
      R"({"other":1e400,"url":"https://x"})",
      "{\"other\":\"\xFF\",\"url\":\"https://x\"}",
      R"({"other":)" + deep + R"(,"url":"https://x"})",
      R"({"url":"https://x","other":{"url":5}})",
  };
  for (const auto& body : cases) {
    auto text = JsonText::first(body);
    ASSERT_TRUE(text) << body.substr(0, 40);
    std::string url;
    EXPECT_TRUE(Fields(text->value()).text("url", url)) << body.substr(0, 40);
    EXPECT_EQ(url, "https://x") << body.substr(0, 40);
  }
}

TEST(ForEachMember, GivesEachMemberAsItStands) {
  std::vector<std::pair<std::string, std::string>> members;
  EXPECT_TRUE(forEachMember(
      " {\"name\" : \"a\\u0062\" ,\n\"d\\u0061ta\":{ \"k\" : [1, 2.50e1, \"\\ud83d\"] },\"n\":12}",
      [&](std::string_view name, std::string_view value) {
        members.emplace_back(name, value);
        return true;
      }));
  EXPECT_EQ(members, (std::vector<std::pair<std::string, std::string>>{
                         {"name", "\"a\\u0062\""},
                         {"data", "{ \"k\" : [1, 2.50e1, \"\\ud83d\"] }"},
                         {"n", "12"}}));
  // An empty object succeeds even with a callback that refuses, as there is no member to refuse.
  EXPECT_TRUE(forEachMember("{ }", [](auto, auto) { return false; }));
  EXPECT_FALSE(forEachMember("[]", [](auto, auto) { return true; }));
}

}  // namespace
