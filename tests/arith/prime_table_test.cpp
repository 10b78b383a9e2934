// SPDX-License-Identifier: MIT
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "arith/arith.hpp"

namespace lcm {
namespace {

TEST(PrimeTable, HoldsExactlyThePrimesUpToTheLimitThenZero) {
  // Independent oracle: the sieve of Eratosthenes up to INPUT_LIMIT.
  std::vector<bool> composite(INPUT_LIMIT + 1, false);
  std::vector<std::int32_t> expected;
  for (std::int32_t n = 2; n <= INPUT_LIMIT; ++n) {
    if (composite[n]) continue;
    expected.push_back(n);
    for (std::int64_t m = std::int64_t{n} * n; m <= INPUT_LIMIT; m += n) {
      composite[m] = true;
    }
  }
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(TABLE_SLOTS - 1));

  PrimeTable table;
  table.fill(-1);
  build_prime_table(table);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(table[i], expected[i]) << "slot " << i;
  }
  EXPECT_EQ(table[TABLE_SLOTS - 1], 0);
}

TEST(PrimeTable, EdgesOfTheTable) {
  PrimeTable table;
  build_prime_table(table);
  EXPECT_EQ(table[0], 2);
  EXPECT_EQ(table[1], 3);
  EXPECT_EQ(table[2], 5);
  EXPECT_EQ(table[3], 7);
  EXPECT_EQ(table[4], 11);
  EXPECT_EQ(table[TABLE_SLOTS - 2], 46337);
  EXPECT_EQ(table[TABLE_SLOTS - 1], 0);
  for (const std::int32_t square_or_next : {9, 25, 49, 46349}) {
    for (const std::int32_t entry : table) {
      ASSERT_NE(entry, square_or_next);
    }
  }
}

}  // namespace
}  // namespace lcm
