// SPDX-License-Identifier: MIT
// The factorisation of one word, checked against the oracle's own primality
// test and exact re-multiplication on the classes of numbers that break
// factorisers; and how its composites are split, each regime by its size
// and each method and fallback on its own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lcm_config.hpp"

#include "factor/seams_for_tests.hpp"
#include "support/hard_numbers.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

using testing::carmichael_numbers;
using testing::MAX64;
using testing::primes_near;

const std::uint64_t STRIDE = testing::stride();

std::string factor_and_check(std::uint64_t value) {
  WideFactors factors;
  const std::size_t count = factorize_wide(testing::tables(), factors, value);
  const std::string problem =
      oracle::check_wide_factorization(std::span(factors).first(count), value);
  return problem.empty() ? "" : std::to_string(value) + ": " + problem;
}

// The classes of numbers that break factorisers, each a list of values
// whose factorisations the oracle checks.
struct HardClass {
  const char* name;
  std::function<std::vector<std::uint64_t>()> values;
};

std::vector<std::uint64_t> squares_and_cubes() {
  std::vector<std::uint64_t> values;
  for (const std::uint64_t p : primes_near(std::uint64_t{1} << 32, 20)) values.push_back(p * p);
  for (const std::uint64_t p : primes_near(std::uint64_t{1} << 21, 20)) {
    values.insert(values.end(), {p * p, p * p * p});
  }
  for (const std::uint64_t p : primes_near(std::uint64_t{1} << 21, 10, false)) {
    values.push_back(p * p * p);
  }
  return values;
}

std::vector<std::uint64_t> semiprimes_near_two_to_the_32() {
  const std::vector<std::uint64_t> below = primes_near(std::uint64_t{1} << 32, 12);
  const std::vector<std::uint64_t> above = primes_near((std::uint64_t{1} << 31) + 1, 12, false);
  std::vector<std::uint64_t> values;
  for (std::size_t i = 0; i < below.size(); ++i) {
    values.insert(values.end(), {below[i] * below[(i + 5) % below.size()], below[i] * above[i]});
  }
  return values;
}

// Composites of 32 to 42 bits whose factors all lie just above the primes
// that trial division tries: rho's share, where its walks meet several
// factors at once, before its first gcd.
std::vector<std::uint64_t> just_above_the_trial_bound() {
  const std::vector<std::uint64_t> small = primes_near(2048, 6, false);
  const std::vector<std::uint64_t> larger = primes_near(std::uint64_t{1} << 20, 6);
  std::vector<std::uint64_t> values;
  for (std::size_t i = 0; i < small.size(); ++i) {
    const std::uint64_t a = small[i];
    const std::uint64_t b = small[(i + 1) % small.size()];
    values.insert(values.end(), {a * b * small[(i + 2) % small.size()], a * a * b, a * larger[i],
                                 a * b * larger[i]});
  }
  return values;
}

std::vector<std::uint64_t> three_primes_near_two_to_the_21() {
  const std::vector<std::uint64_t> primes = primes_near(std::uint64_t{1} << 21, 30);
  std::vector<std::uint64_t> values;
  for (std::size_t i = 0; i + 2 < primes.size(); ++i) {
    values.push_back(primes[i] * primes[i + 1] * primes[i + 2]);
  }
  return values;
}

std::vector<std::uint64_t> near_the_powers_of_two() {
  std::vector<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 3000; i += STRIDE) {
    values.insert(values.end(),
                  {(std::uint64_t{1} << 32) - 1500 + i, MAX64 - i, (std::uint64_t{1} << 63) + i});
  }
  return values;
}

TEST(FactorizeWide, HardClassesMultiplyBackToProvenPrimes) {
  const HardClass classes[] = {
      {"near 2^32, 2^63 and 2^64", near_the_powers_of_two},
      {"squares and cubes of primes", squares_and_cubes},
      {"semiprimes near 2^32", semiprimes_near_two_to_the_32},
      {"just above the trial bound", just_above_the_trial_bound},
      {"three primes near 2^21", three_primes_near_two_to_the_21},
      {"Carmichael numbers", carmichael_numbers},
      {"base-2 strong pseudoprimes", testing::base_two_pseudoprimes},
      {"uniform sample", testing::uniform_sample_64},
  };
  for (const HardClass& hard : classes) {
    const std::vector<std::uint64_t> values = hard.values();
    EXPECT_FALSE(values.empty()) << hard.name;
    for (const std::uint64_t value : values) {
      EXPECT_EQ(factor_and_check(value), "") << hard.name;
    }
  }
}

TEST(FactorizeWide, SmallValuesTakeTheTablePath) {
  for (std::uint64_t value = 0; value < 20000; value += STRIDE) {
    WideFactors factors;
    const std::size_t count = factorize_wide(testing::tables(), factors, value);
    if (value < 2) {
      EXPECT_EQ(count, 0U);
    } else {
      EXPECT_EQ(oracle::check_wide_factorization(std::span(factors).first(count), value), "");
    }
  }
}

TEST(FactorizeWide, TheLargestPrimeAndPowersOfTwo) {
  WideFactors factors;
  ASSERT_EQ(factorize_wide(testing::tables(), factors, MAX64 - 58), 1U);
  EXPECT_EQ(factors[0], (PrimePower{MAX64 - 58, 1}));
  ASSERT_EQ(factorize_wide(testing::tables(), factors, std::uint64_t{1} << 63), 1U);
  EXPECT_EQ(factors[0], (PrimePower{2, 63}));
  EXPECT_EQ(factor_and_check(MAX64), "");  // 3 x 5 x 17 x 257 x 641 x 65537 x 6700417
}

// Every way of trial division this processor runs gives the same
// factorisations, the lanes below 2^40 among them.
TEST(FactorizeWide, EveryWayAgrees) {
  const DivisionWays ways = runnable_division_ways();
  std::mt19937_64 random(40);
  for (int i = 0; i < 2000; i += static_cast<int>(STRIDE)) {
    const std::uint64_t value = random() >> (24 + random() % 20);
    WideFactors expected;
    const std::size_t count = factorize_wide(testing::tables_for(DivisionWay::plain), expected, value);
    for (std::size_t w = 0; w < ways.count; ++w) {
      WideFactors factors;
      ASSERT_EQ(factorize_wide(testing::tables_for(ways.ways[w]), factors, value), count) << value;
      EXPECT_TRUE(std::equal(factors.begin(), factors.begin() + count, expected.begin())) << value;
    }
  }
}

// Returns: "" when factor is a proper divisor of n, else what is wrong.
std::string check_divisor(std::uint64_t n, std::uint64_t factor) {
  if (factor > 1 && factor < n && n % factor == 0) return "";
  return std::to_string(n) + " gave " + std::to_string(factor);
}

TEST(Regime, EachSizeHasItsMethodAndArithmetic) {
  struct Case {
    std::uint64_t n;
    Regime regime;
  };
  const Case cases[] = {
      {(std::uint64_t{1} << 31) + 1, Regime::rho},
      {CURVES_FROM - 1, Regime::rho},
      {CURVES_FROM, Regime::lazy_curves},
      {REDUCED_FROM - 1, Regime::lazy_curves},
      {REDUCED_FROM, Regime::reduced_curves},
      {LARGE_CURVES_FROM - 1, Regime::reduced_curves},
      {LARGE_CURVES_FROM, Regime::large_curves},
      {UINT64_MAX, Regime::large_curves},
  };
  for (const Case& c : cases) EXPECT_EQ(regime_of(c.n), c.regime) << c.n;
}

// Composites in every regime, each split by every method that may run
// alone: all of them, the curves left out (rho), and only trial division
// (for factors near the trial bound, which it reaches in time).
TEST(FindFactor, EveryFallbackSplitsEveryRegime) {
  std::mt19937_64 random(33);
  const std::uint64_t near_bound = 2053;  // the first prime above 2048
  std::set<Regime> regimes;
  for (const int bits : {36, 43, 50, 59, 61, 62, 63, 64}) {
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t p = oracle::random_prime_64(random, bits / 2);
      const std::uint64_t q = oracle::random_prime_64(random, bits - bits / 2);
      const std::uint64_t balanced = p * q;
      const std::uint64_t lopsided = near_bound * oracle::random_prime_64(random, bits - 12);
      EXPECT_EQ(check_divisor(balanced, find_factor(balanced)), "") << bits << " bits";
      EXPECT_EQ(check_divisor(balanced, find_factor(balanced, {.curves = false})), "")
          << bits << " bits";
      EXPECT_EQ(check_divisor(lopsided, find_factor(lopsided, {.curves = false, .rho = false})),
                "")
          << bits << " bits";
      regimes.insert(regime_of(balanced));
    }
  }
  EXPECT_EQ(regimes.size(), 4U);
}

// A prime handed to find_factor breaks its contract: trial division reaches
// the root and the process stops with a message, rather than answer wrongly
// or walk on.
TEST(FindFactor, APrimeStopsTheProcess) {
#if !defined(_WIN32)
  if (std::getenv("LCM_TEST_EMULATED") != nullptr) GTEST_SKIP() << "no death tests emulated";
  const std::uint64_t prime = 1099511627791U;  // the first prime above 2^40
  ASSERT_TRUE(oracle::is_prime_64(prime));
  EXPECT_DEATH(static_cast<void>(find_factor(prime, {.curves = false, .rho = false})),
               "broken contract");
#else
  GTEST_SKIP() << "no death tests on Windows";
#endif
}

// find_factor's other promise, no prime factor below the trial bound, is
// checked up to the bound's last prime, 2039; 2053, in the same group of
// trial division, is a factor like any other.
TEST(FindFactor, AFactorBelowTheTrialBoundStopsTheCheckBuilds) {
  const std::uint64_t prime = 1099511627791U;
  const std::uint64_t above = 2053 * prime;
  EXPECT_EQ(check_divisor(above, find_factor(above, {.curves = false, .rho = false})), "");
#if LCM_CHECK_CONTRACTS && !defined(_WIN32)
  if (std::getenv("LCM_TEST_EMULATED") != nullptr) GTEST_SKIP() << "no death tests emulated";
  EXPECT_DEATH(static_cast<void>(find_factor(2039 * prime)), "broken contract");
#else
  GTEST_SKIP() << "contracts are checked in the sanitize and fuzz builds";
#endif
}

}  // namespace
}  // namespace lcm
