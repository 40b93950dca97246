// Faulting pages in ahead of the writes is advice to the system: whatever it does with it, no byte
// of the range or beside it may change, written or not yet.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "platform/platform.h"

TEST(FaultIn, LeavesEveryByteAsItWas) {
  constexpr std::size_t kSize = 9 << 20;
  // Bytes of a pattern, then zeros, and ends that fall inside pages.
  auto block = std::make_unique<char[]>(kSize);
  for (std::size_t i = 0; i < kSize / 3; ++i) block[i] = static_cast<char>(i * 7 + 1);
  platform::faultIn(block.get() + 1001, kSize - 3003);
  platform::faultIn(block.get() + kSize - 10, 0);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < kSize; ++i)
    changed += block[i] != (i < kSize / 3 ? static_cast<char>(i * 7 + 1) : '\0');
  EXPECT_EQ(changed, 0u);
}
