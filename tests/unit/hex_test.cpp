// Lower-case hexadecimal text of bytes, the form of every random name and id.
#include <gtest/gtest.h>

#include "platform/hex.h"

namespace {

TEST(HexText, TwoLowerCaseDigitsPerByteHighHalfFirst) {
  const unsigned char bytes[] = {0x00, 0xFF, 0x0A, 0xB1};
  EXPECT_EQ(platform::hexText(bytes, 4), "00ff0ab1");
}

}  // namespace
