// Lower-case hexadecimal text of bytes, the form of every random name and id, and its digits read.
#include <gtest/gtest.h>

#include "platform/hex.h"

namespace {

TEST(HexText, TwoLowerCaseDigitsPerByteHighHalfFirst) {
  const unsigned char bytes[] = {0x00, 0xFF, 0x0A, 0xB1};
  EXPECT_EQ(platform::hexText(bytes, 4), "00ff0ab1");
}

// The ends of each range of digits and their neighbours, which are not digits.
TEST(HexDigit, ReadsBothCasesAndNothingBesides) {
  const struct {
    char c;
    int value;
    bool written;  // by hexText
  } cases[] = {{'0', 0, true},   {'9', 9, true},    {'a', 10, true},    {'f', 15, true},
               {'A', 10, false}, {'F', 15, false},  {'/', -1, false},   {':', -1, false},
               {'`', -1, false}, {'g', -1, false},  {'@', -1, false},   {'G', -1, false},
               {' ', -1, false}, {'\0', -1, false}, {'\xB0', -1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::hexDigit(c.c), c.value) << c.c;
    EXPECT_EQ(platform::isHexTextDigit(c.c), c.written) << c.c;
  }
}

}  // namespace
