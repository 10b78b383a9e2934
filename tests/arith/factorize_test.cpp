// SPDX-License-Identifier: MIT
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "arith/arith.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

class Factorize : public ::testing::Test {
 protected:
  // Factorises value into a list pre-filled with -1, so that stray or
  // missing writes show.
  std::int32_t run(std::int32_t value) {
    list_.primes.fill(-1);
    list_.exponents.fill(-1);
    const FactorTables& tables = testing::tables();
    return factorize(tables, list_.primes,
                     list_.exponents, value);
  }

  void expect_correct(std::int32_t value) {
    const std::int32_t count = run(value);
    ASSERT_EQ(oracle::check_factorization(list_.primes, list_.exponents, count,
                                          value),
              "")
        << value;
    for (std::int32_t i = count + 1; i < TABLE_SLOTS; ++i) {
      ASSERT_EQ(list_.primes[i], -1) << value << " wrote past its end";
      ASSERT_EQ(list_.exponents[i], -1) << value << " wrote past its end";
    }
  }

  FactorList list_;
};


struct Expected {
  std::int32_t value;
  std::vector<std::int32_t> primes, exponents;
};

TEST_F(Factorize, KnownFactorisations) {
  const Expected cases[] = {
      {12, {2, 3}, {2, 1}},
      {360, {2, 3, 5}, {3, 2, 1}},
      {46340, {2, 5, 7, 331}, {2, 1, 1, 1}},
      {46339, {149, 311}, {1, 1}},
      {46337, {46337}, {1}},
      {65536, {2}, {16}},
      {2147483647, {2147483647}, {1}},
      {2147483646, {2, 3, 7, 11, 31, 151, 331}, {1, 2, 1, 1, 1, 1, 1}},
      {2147117569, {46337}, {2}},
      {1, {}, {}},
      {0, {}, {}},
  };
  for (const Expected& c : cases) {
    const std::int32_t count = run(c.value);
    ASSERT_EQ(count, static_cast<std::int32_t>(c.primes.size())) << c.value;
    for (std::int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(list_.primes[i], c.primes[i]) << c.value << " entry " << i;
      EXPECT_EQ(list_.exponents[i], c.exponents[i]) << c.value << " entry " << i;
    }
    EXPECT_EQ(list_.primes[count], 0) << c.value;
    EXPECT_EQ(list_.exponents[count], 0) << c.value;
  }
}

TEST_F(Factorize, MultipliesBackToTheValue) {
  // The small range in full, the top of the range, and products of two
  // primes around the table's end, the hardest case for trial division.
  for (std::int32_t value = 1; value <= 30000; ++value) expect_correct(value);
  for (std::int32_t value = 2147483647; value > 2147473647; --value) {
    expect_correct(value);
  }
  for (const std::int32_t p : {46327, 46337, 46349, 46351}) {
    for (const std::int32_t q : {46309, 46327, 46337}) {
      if (std::int64_t{p} * q <= 2147483647) expect_correct(p * q);
    }
  }
  std::mt19937 random(99);
  std::uniform_int_distribution<std::int32_t> any(1, 2147483647);
  for (int i = 0; i < 5000; ++i) expect_correct(any(random));
  // Every table prime in every block: alone (the walk's last prime equals
  // what is left), squared, and times the largest cofactor that fits.
  for (std::size_t slot = 0; testing::tables().primes[slot] != 0; ++slot) {
    const std::int32_t p = testing::tables().primes[slot];
    expect_correct(p);
    expect_correct(p * p);
    expect_correct(p * (2147483647 / p));
  }
}

TEST_F(Factorize, MostDistinctPrimesFitTheBound) {
  // 2*3*5*7*11*13*17*19*23 = 223092870: nine distinct primes, the most that a
  // value below 2^31 can have.
  expect_correct(223092870);
  EXPECT_EQ(run(223092870), 9);
}

}  // namespace
}  // namespace lcm
