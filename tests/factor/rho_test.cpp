// SPDX-License-Identifier: MIT
// Pollard-Brent rho alone, every factor checked by exact division.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "factor/seams_for_tests.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

using oracle::random_prime_64;

// Returns: "" when factor is a proper divisor of n, else what is wrong.
std::string check_divisor(std::uint64_t n, std::uint64_t factor) {
  if (factor > 1 && factor < n && n % factor == 0) return "";
  return std::to_string(n) + " gave " + std::to_string(factor);
}

// Rho alone, with its walks cut short: a factor when one is found, 0 when
// the walks end first, never a wrong one.
TEST(Rho, FindsAFactorOrNothingWrong) {
  std::mt19937_64 random(34);
  for (const int bits : {34, 44, 58, 62, 64}) {
    const std::uint64_t n =
        random_prime_64(random, bits / 2) * random_prime_64(random, bits - bits / 2);
    EXPECT_EQ(check_divisor(n, rho_factor(n, RHO_LONGEST_WALK, RHO_MOST_TRIES)), "") << bits;
    const std::uint64_t cut = rho_factor(n, 16, 1);
    EXPECT_TRUE(cut == 0 || check_divisor(n, cut).empty()) << n << " gave " << cut;
  }
}

}  // namespace
}  // namespace lcm
