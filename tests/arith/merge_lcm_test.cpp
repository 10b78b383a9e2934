// SPDX-License-Identifier: MIT
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arith/arith.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

class MergeLcm : public ::testing::Test {
 protected:
  // Merges into a list pre-filled with -1, so that stray writes show.
  std::int32_t run(std::int32_t a, std::int32_t b) {
    list_.primes.fill(-1);
    list_.exponents.fill(-1);
    const FactorTables& tables = testing::tables();
    merge_lcm(a, b, tables, list_.primes,
              list_.exponents);
    return oracle::length_of(list_.primes);
  }

  void expect_lcm(std::int32_t a, std::int32_t b) {
    const std::int32_t count = run(a, b);
    const std::int64_t truth = std::lcm(std::int64_t{a}, std::int64_t{b});
    ASSERT_EQ(oracle::check_factorization(list_.primes, list_.exponents, count,
                                          truth),
              "")
        << a << "," << b;
    for (std::int32_t i = count + 1; i < TABLE_SLOTS; ++i) {
      ASSERT_EQ(list_.primes[i], -1) << a << "," << b << " wrote past its end";
    }
  }

  FactorList list_;
};


struct Expected {
  std::int32_t a, b;
  std::vector<std::int32_t> primes, exponents;
};

TEST_F(MergeLcm, KnownMerges) {
  const Expected cases[] = {
      {46340, 46339, {2, 5, 7, 149, 311, 331}, {2, 1, 1, 1, 1, 1}},
      {3, 50000, {2, 3, 5}, {4, 1, 5}},
      {12, 18, {2, 3}, {2, 2}},
      {65536, 65537, {2, 65537}, {16, 1}},
      {1, 2, {2}, {1}},
      {1, 1, {}, {}},
      {4, 12, {2, 3}, {2, 1}},
      {2147483647, 3, {3, 2147483647}, {1, 1}},
      {3, 2147483647, {3, 2147483647}, {1, 1}},
      {2147483647, 2147483647, {2147483647}, {1}},
      {2147483647, 2147483629, {2147483629, 2147483647}, {1, 1}},
  };
  for (const Expected& c : cases) {
    const std::int32_t count = run(c.a, c.b);
    ASSERT_EQ(count, static_cast<std::int32_t>(c.primes.size()))
        << c.a << "," << c.b;
    for (std::int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(list_.primes[i], c.primes[i]) << c.a << "," << c.b;
      EXPECT_EQ(list_.exponents[i], c.exponents[i]) << c.a << "," << c.b;
    }
    EXPECT_EQ(list_.exponents[count], 0);
  }
}

TEST_F(MergeLcm, PrimesBeyondTheClassicEndMarker) {
  // 9437189 is the smallest prime above END_MARKER; such remainder primes used
  // to run the merge off the end of its lists.
  const std::int32_t big = 9437189;
  ASSERT_GT(big, END_MARKER);
  ASSERT_TRUE(oracle::is_prime(big));
  for (const std::int32_t other : {1, 2, 3, 7, 46337, 9437189, 2147483647,
                                   2 * 9437189, 2147483646, 223092870}) {
    expect_lcm(big, other);
    expect_lcm(other, big);
    expect_lcm(2 * big, other);
  }
}

TEST_F(MergeLcm, AgreesWithTheWideLcm) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::int32_t> any(1, 2147483647);
  std::uniform_int_distribution<std::int32_t> small(1, 5000);
  for (int i = 0; i < 5000; ++i) {
    const std::int32_t a = any(random);
    expect_lcm(a, any(random));
    expect_lcm(a, a / small(random) + 1);
    expect_lcm(small(random), small(random));
  }
}

TEST(LargerOf, PrefersTheSecondOnTies) {
  EXPECT_EQ(larger_of(3, 5), 5);
  EXPECT_EQ(larger_of(5, 3), 5);
  EXPECT_EQ(larger_of(4, 4), 4);
  EXPECT_EQ(larger_of(-1, -7), -1);
}

}  // namespace
}  // namespace lcm
