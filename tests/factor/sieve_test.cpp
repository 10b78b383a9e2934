// SPDX-License-Identifier: MIT
// The quadratic sieve, each factor checked by exact division against the
// primes the test chose.
#include <cstdint>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "factor/seams_for_tests.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

using oracle::random_prime_128;

// Under an emulator each class keeps a share of its numbers.
const bool EMULATED = std::getenv("LCM_TEST_EMULATED") != nullptr;
int count_of(int native) { return EMULATED ? (native + 3) / 4 : native; }

TEST(Siqs, SplitsBalancedSemiprimesOfEverySize) {
  // From 60 bits, where the sieve's smallest parameters serve, to 128.
  std::mt19937_64 random(99);
  for (int bits = 60; bits <= 128; bits += EMULATED ? 34 : 4) {
    const U128 p = random_prime_128(random, bits / 2);
    const U128 q = random_prime_128(random, bits - bits / 2);
    const U128 n = p * q;
    const U128 factor = siqs_factor(n);
    EXPECT_TRUE(factor == p || factor == q) << bits << " bits: " << oracle::decimal_128(n);
  }
}

TEST(Siqs, SplitsProductsOfThreePrimes) {
  std::mt19937_64 random(3);
  for (int i = 0; i < count_of(4); ++i) {
    const U128 n =
        random_prime_128(random, 30) * random_prime_128(random, 40) * random_prime_128(random, 50);
    const U128 factor = siqs_factor(n);
    EXPECT_TRUE(factor > U128(1) && factor < n && n % factor == U128(0))
        << oracle::decimal_128(n);
  }
}

}  // namespace
}  // namespace lcm
