// SPDX-License-Identifier: MIT
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arith/primality.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

TEST(IsPrimeOdd, AgreesWithASieveOverAWholeRange) {
  constexpr std::uint32_t top = 1U << 21;
  std::vector<bool> composite(top, false);
  for (std::uint32_t p = 2; p * p < top; ++p) {
    if (composite[p]) continue;
    for (std::uint32_t m = p * p; m < top; m += p) composite[m] = true;
  }
  for (std::uint32_t n = 63; n < top; n += 2) {
    ASSERT_EQ(is_prime_odd(n), !composite[n]) << n;
  }
}

TEST(IsPrimeOdd, RejectsPseudoprimesAndCarmichaelNumbers) {
  // Strong pseudoprimes to base 2 (2047 = 23 * 89 and on), to several bases
  // at once (25326001, 3215031751 lies above the range), and Carmichael
  // numbers, which fool every Fermat test.
  for (const std::uint32_t n :
       {2047U, 3277U, 4033U, 4681U, 8321U, 15841U, 29341U, 42799U, 49141U, 52633U,
        65281U, 74665U, 80581U, 85489U, 88357U, 90751U, 1373653U, 25326001U,
        561U, 1105U, 1729U, 2465U, 2821U, 6601U, 8911U, 41041U, 825265U,
        321197185U, 2147117569U /* 46337^2 */, 2146654199U /* 46327*46337 */}) {
    ASSERT_FALSE(oracle::is_prime(n)) << n;
    EXPECT_FALSE(is_prime_odd(n)) << n;
  }
}

TEST(IsPrimeOdd, AgreesWithTrialDivisionAtTheTopOfTheRange) {
  for (std::uint32_t n = 2147483647U; n > 2147483647U - 20000; n -= 2) {
    ASSERT_EQ(is_prime_odd(n), oracle::is_prime(n)) << n;
  }
  std::mt19937 random(31337);
  std::uniform_int_distribution<std::uint32_t> odd(32, 1073741823);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t n = 2 * odd(random) + 1;
    ASSERT_EQ(is_prime_odd(n), oracle::is_prime(n)) << n;
  }
}

}  // namespace
}  // namespace lcm
