// SPDX-License-Identifier: MIT
// The oracle's primality tests, on which every check of a factorisation
// rests: against the program's Baillie-PSW, a test of another kind, on
// numbers of every size, and on the composites that fool weaker tests.
#include <cstdint>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "base/u128.hpp"
#include "primality/primality.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// Under an emulator, which runs tens of times slower, fewer numbers.
const int PER_SIZE = std::getenv("LCM_TEST_EMULATED") != nullptr ? 200 : 3000;

TEST(Oracle, PrimalityAgreesWithBailliePswAtEverySize) {
  std::mt19937_64 draw(20261217);
  for (int bits = 33; bits <= 64; ++bits) {
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    int primes = 0;
    for (int i = 0; i < PER_SIZE; ++i) {
      const std::uint64_t n = (top | (draw() & (top - 1))) | 1U;
      const bool prime = oracle::is_prime_64(n);
      ASSERT_EQ(prime, is_prime_wide(n)) << n;
      primes += prime ? 1 : 0;
    }
    // About 2 / (bits ln 2) of odd numbers are prime: the sample holds some.
    EXPECT_GT(primes, PER_SIZE / 100) << bits << " bits";
  }
  for (std::uint64_t n = ~std::uint64_t{0}; n > ~std::uint64_t{0} - 2000; n -= 2) {
    ASSERT_EQ(oracle::is_prime_64(n), is_prime_wide(n)) << n;
  }
}

TEST(Oracle, PrimalityRefusesWhatFoolsWeakerTests) {
  const std::uint64_t composites[] = {
      3825123056546413051U,         // a strong pseudoprime to every prime base up to 23
      2152302898747U,               // a strong pseudoprime to the bases 2 to 11
      4759123141U,                  // 48781 x 97561, a strong pseudoprime to 2, 7 and 61
      9624742921U,                  // 1171 x 2341 x 3511, a Carmichael number
      (std::uint64_t{1} << 59) - 1,  // 179951 x 3203431780337, a base-2 strong pseudoprime
      std::uint64_t{4294967291U} * 4294967291U,  // the square of the largest 32-bit prime
  };
  for (const std::uint64_t n : composites) EXPECT_FALSE(oracle::is_prime_64(n)) << n;
  const std::uint64_t primes[] = {4294967311U, 18446744073709551557U, 9223372036854775837U,
                                  (std::uint64_t{1} << 61) - 1};
  for (const std::uint64_t n : primes) EXPECT_TRUE(oracle::is_prime_64(n)) << n;
  EXPECT_TRUE(oracle::is_prime_128((U128(1) << 127) - U128(1)));
  EXPECT_FALSE(oracle::is_prime_128(U128(9223372036854786931U) * U128(9223372037854775863U)));
}

}  // namespace
}  // namespace lcm
