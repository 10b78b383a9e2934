// SPDX-License-Identifier: MIT
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arith/primality.hpp"
#include "arith/strong_pseudoprimes.hpp"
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
  for (std::uint32_t n = 3; n < top; n += 2) {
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

// The strong test to base 2 with plain 64-bit remainders, apart from the
// library's Montgomery arithmetic.
bool passes_strong_test_to_two(std::uint64_t n) {
  std::uint64_t odd = n - 1;
  int twos = 0;
  for (; odd % 2 == 0; odd /= 2) ++twos;
  std::uint64_t x = 1;
  for (std::uint64_t base = 2, e = odd; e != 0; e >>= 1, base = base * base % n) {
    if ((e & 1U) != 0) x = x * base % n;
  }
  for (int i = 0; i < twos; ++i, x = x * x % n) {
    if ((i == 0 && x == 1) || x == n - 1) return true;
  }
  return false;
}

TEST(IsPrimeOdd, ListOfPseudoprimesHoldsOnlyCompositesThatPassBaseTwo) {
  // Whether the list is complete is what the sieve test checks below 2^21
  // and the tool that writes it checks up to 2^31; here each entry must be a
  // composite that base 2 lets through, or it would hide a prime.
  std::uint32_t previous = 0;
  for (const std::uint32_t n : BASE_TWO_PSEUDOPRIMES) {
    ASSERT_LT(previous, n);
    previous = n;
    ASSERT_EQ(n % 2, 1U) << n;
    ASSERT_FALSE(oracle::is_prime(n)) << n;
    ASSERT_TRUE(passes_strong_test_to_two(n)) << n;
    EXPECT_FALSE(is_prime_odd(n)) << n;
  }
  EXPECT_LT(previous, 1U << 31);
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
