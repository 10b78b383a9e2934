// SPDX-License-Identifier: MIT
// Every way of trial division that this build has and this processor runs
// must give the plain way's lists, value for value.
#include <array>
#include <iostream>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arith/arith.hpp"
#include "arith/strong_pseudoprimes.hpp"
#include "support/oracle.hpp"
#include "support/tables.hpp"

namespace lcm {
namespace {

std::string name_of(DivisionWay way) {
  return std::string(DIVISION_WAY_NAMES[static_cast<std::size_t>(way)]);
}

// Under an emulator, which runs them tens of times slower, the dense
// ranges are sampled: every STRIDE-th value. Each way's code is compared in
// full on every host that runs it natively.
const std::int32_t STRIDE = std::getenv("LCM_TEST_EMULATED") != nullptr ? 17 : 1;

// Factorises values by every runnable way and by the plain way, counting
// the values on which any way differs.
class AllWays : public ::testing::Test {
 protected:
  void compare(std::int32_t value) {
    using Array = std::array<std::int32_t, NUMBER_FACTOR_SLOTS>;
    Array plain_primes;
    Array plain_exponents;
    const FactorTables& tables = testing::tables();
    const std::int32_t plain =
        factorize_by(DivisionWay::plain, tables, plain_primes, plain_exponents, value);
    ++compared_;
    for (std::size_t i = 0; i + 1 < ways_.count; ++i) {  // all but plain, the last
      Array primes;
      Array exponents;
      const std::int32_t count = factorize_by(ways_.ways[i], tables, primes, exponents, value);
      bool same = count == plain;
      for (std::int32_t k = 0; same && k <= count; ++k) {
        same = primes[k] == plain_primes[k] && exponents[k] == plain_exponents[k];
      }
      if (!same && ++differences_ <= 10) {
        ADD_FAILURE() << name_of(ways_.ways[i]) << " differs from plain on " << value;
      }
    }
  }

  void TearDown() override {
    if (compared_ == 0) return;
    std::cout << compared_ << " values, each by";
    for (std::size_t i = 0; i < ways_.count; ++i) std::cout << " " << name_of(ways_.ways[i]);
    std::cout << "\n";
    EXPECT_EQ(differences_, 0);
  }

  lcm::DivisionWays ways_ = runnable_division_ways();
  std::int64_t compared_ = 0;
  std::int64_t differences_ = 0;
};

TEST_F(AllWays, PlainComesLastAndTheChoiceComesFirst) {
  ASSERT_GE(ways_.count, 1U);
  EXPECT_EQ(ways_.ways[ways_.count - 1], DivisionWay::plain);
  EXPECT_EQ(testing::tables().way, ways_.ways[0]);
}

TEST_F(AllWays, TablesBuiltForAWayFactoriseByIt) {
  for (std::size_t i = 0; i < ways_.count; ++i) {
    const FactorTables& tables = testing::tables_for(ways_.ways[i]);
    EXPECT_EQ(tables.way, ways_.ways[i]);
    EXPECT_EQ(tables.primes, testing::tables().primes);
    FactorList list;
    ASSERT_EQ(factorize(tables, list.primes, list.exponents, 2 * 3 * 3 * 46337), 3);
    EXPECT_EQ(list.primes[2], 46337);
    EXPECT_EQ(list.exponents[1], 2);
  }
}

TEST_F(AllWays, AgreeOnTheSmallestAndTheLargestValues) {
  constexpr std::int32_t RANGE = 1 << 20;
  for (std::int32_t value = 0; value < RANGE; value += STRIDE) compare(value);
  for (std::int32_t value = INT32_MAX; value > INT32_MAX - RANGE; value -= STRIDE) {
    compare(value);
  }
}

TEST_F(AllWays, AgreeOnEveryTablePrimeAndItsMultiples) {
  // Alone, squared and times the largest cofactor that fits: every slot of
  // every block, as the walk's last prime and with a cofactor left over.
  for (std::size_t slot = 0; testing::tables().primes[slot] != 0; ++slot) {
    const std::int32_t p = testing::tables().primes[slot];
    compare(p);
    if (p <= 46340) compare(p * p);
    compare(p * (INT32_MAX / p));
  }
}

TEST_F(AllWays, AgreeOnSemiprimesOfPrimesNearTheTablesEnd) {
  std::vector<std::int32_t> primes;
  for (std::int32_t n = 44000; n < 48000; ++n) {
    if (oracle::is_prime(n)) primes.push_back(n);
  }
  for (const std::int32_t p : primes) {
    for (const std::int32_t q : primes) {
      if (q >= p && std::int64_t{p} * q <= INT32_MAX) compare(p * q);
    }
  }
}

TEST_F(AllWays, AgreeOnTheBaseTwoPseudoprimes) {
  for (const std::uint32_t n : BASE_TWO_PSEUDOPRIMES) {
    compare(static_cast<std::int32_t>(n));
    if (n <= INT32_MAX / 2) compare(static_cast<std::int32_t>(2 * n));
  }
}

TEST_F(AllWays, AgreeOnUniformValues) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::int32_t> any(1, INT32_MAX);
  for (int i = 0; i < 2000000 / STRIDE; ++i) compare(any(random));
}

}  // namespace
}  // namespace lcm
