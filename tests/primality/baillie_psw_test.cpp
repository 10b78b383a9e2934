// SPDX-License-Identifier: MIT
// Baillie-PSW on one word and two: each half alone and together, against
// the oracle's own primality test, on the numbers that fool weaker tests,
// around each bound, and in the fallback after a fruitless search for the
// Lucas parameter.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "primality/primality.hpp"
#include "support/hard_numbers.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// Each half of the test alone and both together on the numbers that only
// one half refuses.
TEST(IsPrimeWide, EachHalfRefusesWhatTheOtherPasses) {
  for (const std::uint64_t n : testing::base_two_pseudoprimes()) {
    EXPECT_TRUE(is_strong_probable_prime_to_base_two(n)) << n;
    EXPECT_FALSE(is_extra_strong_lucas_probable_prime(n)) << n;
    EXPECT_FALSE(is_prime_wide(n)) << n;
  }
  for (const std::uint64_t n : testing::carmichael_numbers()) EXPECT_FALSE(is_prime_wide(n)) << n;
  // The extra strong Lucas pseudoprimes below 60,000 (OEIS A217719), which
  // the base-2 half refuses.
  for (const std::uint64_t n : {989, 3239, 5777, 10877, 27971, 29681, 30739, 31631, 39059}) {
    EXPECT_FALSE(is_strong_probable_prime_to_base_two(n)) << n;
  }
}

// The Lucas half alone, against every odd number below 60,000: it passes
// the primes and exactly the first nine extra strong Lucas pseudoprimes with
// Baillie's parameters (OEIS A217719), no other composite; and no random
// 64-bit composite.
TEST(IsPrimeWide, TheLucasHalfPassesPrimesAndTheKnownPseudoprimes) {
  const std::vector<std::uint64_t> pseudoprimes = {989,   3239,  5777,  10877, 27971,
                                                   29681, 30739, 31631, 39059};
  for (std::uint64_t n = 3; n < 60000; n += 2) {
    const bool listed =
        std::find(pseudoprimes.begin(), pseudoprimes.end(), n) != pseudoprimes.end();
    EXPECT_EQ(is_extra_strong_lucas_probable_prime(n), oracle::is_prime_64(n) || listed) << n;
  }
  std::mt19937_64 random(2026);
  int composites = 0;
  for (int i = 0; i < 20000; i += static_cast<int>(testing::stride())) {
    const std::uint64_t n = (random() >> (random() % 32)) | 1;
    if (n < 3 || n == testing::MAX64 || oracle::is_prime_64(n)) continue;
    EXPECT_FALSE(is_extra_strong_lucas_probable_prime(n)) << n;
    ++composites;
  }
  EXPECT_GT(composites, 1000);
}

// Every number around 2^31, 2^60 (below which the test runs lazily) and
// 2^64; and with Baillie's P searched only up to 3, so that most numbers
// take the fallback of strong tests to twelve bases.
TEST(IsPrimeWide, AgreesWithTheOracleAroundEachBoundAndInTheFallback) {
  for (const std::uint64_t centre :
       {std::uint64_t{1} << 31, std::uint64_t{1} << 60, testing::MAX64 - 1500}) {
    // By an offset, as n itself would step past 2^64 - 1 and wrap.
    for (std::uint64_t offset = 0; offset < 3000; offset += testing::stride()) {
      const std::uint64_t n = centre - 1500 + offset;
      EXPECT_EQ(is_prime_wide(n), oracle::is_prime_64(n)) << n;
      EXPECT_EQ(is_prime_wide(n, 3), oracle::is_prime_64(n)) << n;
    }
  }
  for (const std::uint64_t n : testing::base_two_pseudoprimes()) EXPECT_FALSE(is_prime_wide(n, 3)) << n;
}

// Squares of primes, which no Lucas parameter suits.
TEST(IsPrimeWide, RefusesSquares) {
  for (const std::uint64_t p : testing::primes_near(std::uint64_t{1} << 32, 10)) {
    EXPECT_FALSE(is_prime_wide(p * p)) << p;
    EXPECT_FALSE(is_prime_wide(p * p, 3)) << p;
    EXPECT_FALSE(is_extra_strong_lucas_probable_prime(p * p)) << p;
  }
}

TEST(IsPrimeWide, UniformSampleAgreesWithTheOracle) {
  for (const std::uint64_t value : testing::uniform_sample_64()) {
    EXPECT_EQ(is_prime_wide(value), oracle::is_prime_64(value)) << value;
  }
}

// Two words: primes and composites above 2^64 against the oracle's own
// test, squares and Carmichael numbers among them; and with the Lucas
// parameter searched only up to 3, so that most take the fallback of
// strong tests to twelve bases on two words.
TEST(IsProbablePrime128, AgreesWithTheOracleAndInTheFallback) {
  std::mt19937_64 random(128);
  std::vector<U128> values = {
      oracle::number_128("18446744073709551629"),                     // 2^64 + 13
      (U128(1) << 127) - U128(1),                                     // prime
      oracle::number_128("340282366920938463463374607431768211297"),  // the last below 2^128
      oracle::number_128("11965790734101763924249"),  // Carmichael: 12587227 x 25174453 x 37761679
      (U128(1) << 67) - U128(1),                      // a base-2 strong pseudoprime
      U128_MAX,
  };
  for (int i = 0; i < 20; ++i) {
    const int bits = 33 + static_cast<int>(random() % 31);
    const U128 p = oracle::random_prime_128(random, bits);
    const U128 q = oracle::random_prime_128(random, 65 + static_cast<int>(random() % (63 - bits + 1)));
    values.insert(values.end(), {p, q, p * q, p * p});
  }
  for (int i = 0; i < 200; ++i) values.push_back(U128(random() | 1, random() | 1));
  int primes = 0;
  for (const U128 n : values) {
    const bool prime = oracle::is_prime_128(n);
    primes += prime ? 1 : 0;
    EXPECT_EQ(is_probable_prime_128(n), prime) << oracle::decimal_128(n);
    EXPECT_EQ(is_probable_prime_128(n, 3), prime) << oracle::decimal_128(n);
  }
  EXPECT_GT(primes, 20);
}

}  // namespace
}  // namespace lcm
