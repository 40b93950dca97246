#include <gtest/gtest.h>

#include "site/version.h"

TEST(NewerThan, ComparesTheFirstThreeNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool newer;
  };
  const Case cases[] = {
      {"1.0.1", "1.0.0", true},
      {"1.10.0", "1.9.0", true},
      {"1.0.0.9", "1.0.0", false},
      {"2", "1.9.9", true},
      {"", "1.0.0", false},
      {"1.0.0", "1.0.0", false},
      {"1.0.0", "1.0.1", false},
      {"1.9.0", "1.10.0", false},
      {"1.0", "1.0.0", false},
      {"1.0.0", "", true},
      {"1.2b.0", "1.1.9", true},   // leading digits of a part count
      {"1.2b.0", "1.2.0", false},  //
      {"beta", "0.0.0", false},    // no digits is 0
      {"+3", "0", false},          // a sign is not a digit
      {"0.0.1", "+3", true},       //
      {" 3", "0", false},          // nor is a space
      {"1.010.0", "1.9.0", true},  // leading zeros do not matter
      {"1.0.0", "1..0", false},    // an empty part is 0
      {"99999999999999999999999.0", "99999999999999999999998.9", true},  // beyond any int
      {"1.0.0.1", "1.0.0.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(newerThan(c.a, c.b), c.newer) << "newerThan(\"" << c.a << "\", \"" << c.b << "\")";
  }
}
