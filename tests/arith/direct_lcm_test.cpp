// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "arith/arith.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

struct GcdCase {
  std::int32_t a, b, expected;
};

TEST(Gcd, KnownValuesAndSigns) {
  const GcdCase cases[] = {
      {12, 18, 6},  {18, 12, 6}, {-12, 18, 6}, {12, -18, 6}, {-12, -18, 6},
      {7, 7, 7},    {1, 46340, 1}, {46340, 46339, 1}, {0, 5, 5}, {5, 0, 5},
      {2147483647, 2147483646, 1}, {2147483646, 1073741823, 1073741823},
  };
  for (const GcdCase& c : cases) {
    EXPECT_EQ(gcd(c.a, c.b), c.expected) << c.a << "," << c.b;
  }
}

TEST(Gcd, AgreesWithStandardGcd) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::int32_t> any(-2147483647, 2147483647);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t a = any(random);
    const std::int32_t b = any(random);
    if (a == 0 || b == 0) continue;
    ASSERT_EQ(gcd(a, b), std::gcd(a, b)) << a << "," << b;
  }
}

struct LcmCase {
  std::int32_t a, b, expected;
};

TEST(DirectLcm, KnownAnswersAndRefusals) {
  const LcmCase cases[] = {
      {12, 18, 36},
      {18, 12, 36},
      {6, 3, 6},
      {3, 6, 6},
      {7, 7, 7},
      {1, 1, 1},
      {100000, 50000, 100000},
      {50000, 100000, 100000},
      {1, 2147483647, 2147483647},
      {2147483647, 2147483647, 2147483647},
      {46339, 46338, 46339 * 46338},
      {46338, 46339, 46339 * 46338},
      {46340, 1, 46340},
      {1, 46340, 46340},
      {46340, 46339, 0},
      {46339, 46340, 0},
      {46340, 3, 0},
      {3, 50000, 0},
      {50000, 3, 0},
  };
  for (const LcmCase& c : cases) {
    EXPECT_EQ(direct_lcm(c.a, c.b), c.expected) << c.a << "," << c.b;
  }
}

// Within 1..46340 the guard refuses exactly the pairs of 46340 with a number
// of at least 2 that shares no divisor with it; every other answer is the LCM.
void expect_advertised_range_behaviour(std::int32_t a, std::int32_t b) {
  const std::int32_t n = direct_lcm(a, b);
  const bool refused = (a == INPUT_LIMIT && b >= 2 && std::gcd(a, b) == 1) ||
                       (b == INPUT_LIMIT && a >= 2 && std::gcd(a, b) == 1);
  if (refused) {
    ASSERT_EQ(n, 0) << a << "," << b;
  } else {
    ASSERT_EQ(n, std::lcm(std::int64_t{a}, std::int64_t{b})) << a << "," << b;
  }
}

TEST(DirectLcm, RefusesWithinRangeOnlyCoprimePartnersOfTheLimit) {
  for (std::int32_t x = 1; x <= INPUT_LIMIT; ++x) {
    expect_advertised_range_behaviour(x, INPUT_LIMIT);
    expect_advertised_range_behaviour(INPUT_LIMIT, x);
    expect_advertised_range_behaviour(x, INPUT_LIMIT - 1);
  }
  std::mt19937 random(777);
  std::uniform_int_distribution<std::int32_t> in_range(1, INPUT_LIMIT);
  for (int i = 0; i < 1000000; ++i) {
    expect_advertised_range_behaviour(in_range(random), in_range(random));
  }
}

TEST(DirectLcm, AnyNonZeroAnswerIsTheLcmAcrossThe32BitRange) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<std::int32_t> any(1, 2147483647);
  std::uniform_int_distribution<std::int32_t> small(1, 200000);
  for (int i = 0; i < 300000; ++i) {
    const std::int32_t a = (i % 3 == 0) ? any(random) : small(random);
    const std::int32_t b = (i % 3 == 1) ? any(random) : small(random);
    const std::int32_t n = direct_lcm(a, b);
    const std::int64_t truth = std::lcm(std::int64_t{a}, std::int64_t{b});
    // Refused exactly when the guard, computed apart in 64 bits, refuses.
    ASSERT_EQ(n == 0, oracle::guard_refuses(a, b)) << a << "," << b;
    if (n != 0) {
      ASSERT_EQ(n, truth) << a << "," << b;
    }
  }
}

TEST(ExactLcm, AgreesWithStandardLcmAcrossThe32BitRange) {
  const std::int32_t edges[] = {1, 2, 46339, 46340, 65536, 2147483646, 2147483647};
  for (const std::int32_t a : edges) {
    for (const std::int32_t b : edges) {
      EXPECT_EQ(exact_lcm(a, b), std::lcm(std::int64_t{a}, std::int64_t{b})) << a << "," << b;
    }
  }
  std::mt19937 random(62);
  std::uniform_int_distribution<std::int32_t> any(1, 2147483647);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t a = any(random);
    // Every size of the second number, so every ratio between the two.
    const std::int32_t b = std::max(1, any(random) >> (i % 31));
    ASSERT_EQ(exact_lcm(a, b), std::lcm(std::int64_t{a}, std::int64_t{b})) << a << "," << b;
  }
}

}  // namespace
}  // namespace lcm
