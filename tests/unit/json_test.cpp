#include "server/json.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseJson, AcceptsHalfASurrogatePairAsTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::optional<std::string> want;  // the string value, or nullopt when the text is refused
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
      {R"("\ud83d)", std::nullopt},
      {R"("\u12")", std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = parseJson(c.text);
    ASSERT_EQ(value.has_value(), c.want.has_value()) << c.text;
    if (value) {
      EXPECT_EQ(value->get<std::string>(), *c.want) << c.text;
    }
  }
}

std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Deep enough, the library's copy of a growing object's members overflowed the stack (a crash of
// the whole program from one request body or site file).
TEST(ParseJson, RefusesValuesNestedBeyond512) {
  EXPECT_FALSE(parseJson("{\"a\":" + nested(20000) + ",\"b\":1}"));
  EXPECT_FALSE(parseJson(nested(513)));
  EXPECT_FALSE(parseFirstJson(nested(100000) + " tail"));
  EXPECT_TRUE(parseJson(nested(512)));
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(parseJson("[\"" + std::string(2000, '[') + "\\\"{\"]"));
}

TEST(Fields, ReadsMembersWithoutRegardToCaseAndRefusesWrongTypes) {
  auto value = parseJson(R"({"Name":"a","NAME":"b","n":5,"f":1.5,"big":18446744073709551615,
                             "list":["x","y"],"bad":["x",1],"flag":true,"none":null})");
  ASSERT_TRUE(value);
  Fields f(*value);
  std::string text = "keep";
  EXPECT_TRUE(f.text("name", text));
  EXPECT_EQ(text, "b");  // the last matching member counts
  EXPECT_TRUE(f.text("none", text));
  EXPECT_EQ(text, "b");  // null leaves the field as it was
  EXPECT_FALSE(f.text("n", text));
  std::int64_t n = 0;
  EXPECT_TRUE(f.integer("N", n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(f.integer("f", n));
  EXPECT_FALSE(f.integer("big", n));
  std::vector<std::string> list;
  EXPECT_TRUE(f.texts("list", list));
  EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(f.texts("bad", list));
  bool flag = false;
  EXPECT_TRUE(f.boolean("FLAG", flag));
  EXPECT_TRUE(flag);
}

}  // namespace
