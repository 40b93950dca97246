/*
 * Runs idText over a table of JSON values and compares the text each one gives as an announcement
 * id.
 */
#include <gtest/gtest.h>

#include "site/ad_id.h"

TEST(AdId, TextFormsOfEachJsonValue) {
  struct Case {
    const char* json;
    const char* text;
  };
  // The size of a number, not its count of digits, picks its form: 999999 and 123456.7 stay plain
  // while 1000000 turns into 1e+06, and 0.0001 stays plain while 0.00001 turns into 1e-05. Ids
  // already stored as text depend on these exact spellings.
  const Case cases[] = {
      {R"("spring-sale")", "spring-sale"},
      {R"("  padded \t\n")", "padded"},
      {"\"\xC2\xA0nbsp\xE3\x80\x80\"", "nbsp"},  // Unicode spaces trimmed too
      {R"("in side")", "in side"},
      {R"("")", ""},
      {"null", ""},
      {"true", "true"},
      {"false", "false"},
      {"5", "5"},
      {"0", "0"},
      {"-7", "-7"},
      {"123456", "123456"},
      {"1000000", "1e+06"},
      {"1234567", "1.234567e+06"},
      {"0.00001", "1e-05"},
      {"0.0001", "0.0001"},
      {"0.00012345", "0.00012345"},
      {"1.5", "1.5"},
      {"-2.25", "-2.25"},
      {"100000", "100000"},
      {"999999", "999999"},
      {"5.0", "5"},
      {"1e2", "100"},
      {"0.1", "0.1"},
      {"12345.678", "12345.678"},
      {"123456.7", "123456.7"},
      {"1e100", "1e+100"},
      {"-1.5e-300", "-1.5e-300"},
      {"9007199254740993", "9.007199254740992e+15"},  // read as a double
      {"[1, \"a\"]", R"([1,"a"])"},
      {R"({"k": [true, null]})", R"({"k":[true,null]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idText(c.json), c.text) << "id " << c.json;
  }
}
