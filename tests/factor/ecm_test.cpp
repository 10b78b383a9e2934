// SPDX-License-Identifier: MIT
// The elliptic-curve splitting of 64-bit composites, checked by exact
// division against factors the test chose, with primes proven by the
// oracle's own test.
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factor/ecm.hpp"
#include "factor/seams_for_tests.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

using oracle::random_prime_64;

// Returns: "" when found is p or q, else what went wrong.
std::string check_split(std::uint64_t p, std::uint64_t q, std::uint64_t found) {
  if (found == p || found == q) return "";
  return std::to_string(p) + " x " + std::to_string(q) + " gave " + std::to_string(found);
}

// Returns: the order, modulo a small prime p, of the group in which the
// curves work on the base point of Suyama's curve for sigma: with
// u = sigma^2 - 5, v = 4 sigma, the curve y^2 = x^3 + A x^2 + x with
// A = (v - u)^3 (3u + v) / (4 u^3 v) - 2 and the point's x = u^3 / v^3.
// Counted point by point with Euler's criterion: p + 1 + the sum of the
// quadratic characters of x^3 + A x^2 + x, or p + 1 minus it when the
// point lies on the quadratic twist.
// Preconditions: p < 2^20 prime; no denominator vanishes modulo p.
std::uint64_t group_order(std::uint64_t p, std::uint64_t sigma) {
  const auto inverse = [p](std::uint64_t a) { return oracle::power_mod(a, p - 2, p); };
  const auto character = [p](std::uint64_t a) {
    return a % p == 0 ? 0 : oracle::power_mod(a, (p - 1) / 2, p) == 1 ? 1 : -1;
  };
  const std::uint64_t u = (sigma * sigma - 5) % p;
  const std::uint64_t v = 4 * sigma % p;
  const std::uint64_t u3 = u * u % p * u % p;
  const std::uint64_t w = (v + p - u) % p;
  const std::uint64_t a =
      (w * w % p * w % p * ((3 * u + v) % p) % p * inverse(4 * u3 % p * v % p) + p - 2) % p;
  const std::uint64_t x = u3 * inverse(v * v % p * v % p) % p;
  const auto f = [&](std::uint64_t t) { return (t * t % p * t + a * t % p * t + t) % p; };
  std::int64_t sum = 0;
  for (std::uint64_t t = 0; t < p; ++t) sum += character(f(t));
  const auto trace = static_cast<std::uint64_t>(sum < 0 ? -sum : sum);
  const bool plus = (sum >= 0) == (character(f(x)) >= 0);
  return plus ? p + 1 + trace : p + 1 - trace;
}

// Returns: the largest prime factor of n.
std::uint64_t largest_prime_factor(std::uint64_t n) {
  std::uint64_t largest = 1;
  for (std::uint64_t d = 2; d * d <= n; ++d) {
    for (; n % d == 0; n /= d) largest = d;
  }
  return n > 1 ? n : largest;
}

// Returns: whether every prime power dividing n is at most bound.
bool powers_within(std::uint64_t n, std::uint64_t bound) {
  for (std::uint64_t d = 2; d * d <= n; ++d) {
    std::uint64_t power = 1;
    for (; n % d == 0; n /= d) power *= d;
    if (power > bound) return false;
  }
  return n <= bound;
}

// Balanced semiprimes from 34 to 64 bits, the hard case: the curves find a
// factor of each (the curves and their order are fixed, so this is not luck
// that could change between runs).
TEST(Ecm, SplitsBalancedSemiprimesOfEverySize) {
  std::mt19937_64 random(20261217);
  for (int bits = 34; bits <= 64; bits += 2) {
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t p = random_prime_64(random, bits / 2);
      const std::uint64_t q = random_prime_64(random, bits - bits / 2);
      EXPECT_EQ(check_split(p, q, ecm_factor(p * q)), "") << bits << " bits";
    }
  }
}

// One factor small, one large; and three factors, where any proper divisor
// will do.
TEST(Ecm, SplitsUnbalancedAndThreeFactorComposites) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t p = random_prime_64(random, 12 + i % 8);
    const std::uint64_t q = random_prime_64(random, 40);
    EXPECT_EQ(check_split(p, q, ecm_factor(p * q)), "");
    const std::uint64_t r = random_prime_64(random, 21);
    const std::uint64_t n = p * r * random_prime_64(random, 21);
    const std::uint64_t found = ecm_factor(n);
    EXPECT_TRUE(found > 1 && found < n && n % found == 0) << n << " gave " << found;
  }
}

// A prime has no proper factor to give; nor, for want of curves, need a
// prime power give one, but it must not give a wrong one.
TEST(Ecm, GivesNothingForAPrimeAndNothingWrongForAPower) {
  constexpr std::uint64_t LARGEST_PRIME = std::numeric_limits<std::uint64_t>::max() - 58;
  EXPECT_EQ(ecm_factor(LARGEST_PRIME), 0U);
  EXPECT_EQ(ecm_factor(4294967291U), 0U);  // the largest prime below 2^32
  const std::uint64_t p = 2097143;        // a prime below 2^21
  const std::uint64_t found = ecm_factor(p * p * p);
  EXPECT_TRUE(found == 0 || found == p || found == p * p) << found;
}

// Primes p chosen so that only stage two of the first large curve finds
// them: modulo p that curve's group order is a product of prime powers up
// to B1 and one prime in (B1, B2]; the second large curve's has a prime
// above B1 (stage one cannot find it), and the cheap curves' one above 800.
// With one batch of large curves the factor must come out in each regime
// of the curves: lazy arithmetic, reduced arithmetic with the same bounds,
// and the larger bounds.
TEST(Ecm, StageTwoFindsWhatOnlyItCan) {
  struct Plan {
    int cofactor_bits;
    Regime regime;
    std::uint64_t b1;
    std::uint64_t b2;
  };
  constexpr Plan PLANS[] = {{40, Regime::lazy_curves, 125, 5000},
                            {46, Regime::reduced_curves, 125, 5000},
                            {47, Regime::large_curves, 165, 8000}};
  for (const std::uint64_t p : {std::uint64_t{31231}, std::uint64_t{32609}}) {
    const std::uint64_t first = group_order(p, FIRST_SIGMA);
    const std::uint64_t q = largest_prime_factor(first);
    const std::uint64_t second = largest_prime_factor(group_order(p, FIRST_SIGMA + 1));
    for (const std::uint64_t sigma : {CHEAP_SIGMA, CHEAP_SIGMA + 1}) {
      ASSERT_GT(largest_prime_factor(group_order(p, sigma)), 800U) << p << " " << sigma;
    }
    for (const Plan& plan : PLANS) {
      ASSERT_TRUE(q > plan.b1 && q <= plan.b2 && powers_within(first / q, plan.b1))
          << p << ": " << first;
      ASSERT_GT(second, plan.b1) << p;
      std::uint64_t cofactor = (std::uint64_t{1} << plan.cofactor_bits) - 1;
      while (!oracle::is_prime_64(cofactor)) cofactor -= 2;
      ASSERT_EQ(regime_of(p * cofactor), plan.regime) << p * cofactor;
      EXPECT_EQ(check_split(p, cofactor, ecm_factor(p * cofactor, 1)), "") << plan.b1;
    }
  }
}

// With processors to spare, a level's curves are shared by helper threads:
// the factor is the one a thread alone finds (the lowest batch that finds
// one), none where every curve fails, and every processor comes back.
TEST(EcmHelpers, SharedCurvesFindWhatOneThreadFinds) {
  std::mt19937_64 random(21);
  for (int i = 0; i < 6; ++i) {
    const int bits = i < 4 ? 30 + 3 * i : 64;
    const U128 p = oracle::random_prime_128(random, bits);
    const U128 q = oracle::random_prime_128(random, 128 - bits);
    const U128 alone = ecm_factor_128(p * q, 38);
    if (bits < 64) {
      ASSERT_NE(alone, U128(0)) << bits;
    }
    for (const int processors : {1, 5}) {
      Spare spare(processors);
      EXPECT_EQ(ecm_factor_128(p * q, 38, &spare), alone) << bits << " bits, " << processors;
      EXPECT_EQ(spare.count.load(), processors);
    }
  }
  // Two factors that curves of one level find alike: of those found at
  // once, the lowest batch's.
  for (int i = 0; i < 8; ++i) {
    const U128 n = oracle::random_prime_128(random, 34) * oracle::random_prime_128(random, 35) *
                   oracle::random_prime_128(random, 58);
    const U128 alone = ecm_factor_128(n, 38);
    Spare spare(7);
    EXPECT_EQ(ecm_factor_128(n, 38, &spare), alone) << i;
  }
}
}  // namespace
}  // namespace lcm
