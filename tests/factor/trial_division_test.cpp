// SPDX-License-Identifier: MIT
// Trial division by the odd primes below 8192, on one word by every way of
// trial division this processor runs and on two words, against the primes
// the oracle finds.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "factor/seams_for_tests.hpp"
#include "support/hard_numbers.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

// Trial division's first dividing group, by every way this processor runs,
// against the primes below 8192 found by the oracle: each odd one times the
// largest prime that keeps the product below 2^40 (where some ways take
// 32-bit lanes), below 2^32, and beyond 2^40 (64-bit products for all).
TEST(FirstTrialHit, EveryWayFindsTheGroupOfTheSmallestFactor) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p = 3; p < 8192; p += 2) {
    if (oracle::is_prime_64(p)) primes.push_back(p);
  }
  constexpr std::size_t GROUP = 8;
  const std::size_t places = (primes.size() + GROUP - 1) / GROUP * GROUP;
  const DivisionWays ways = runnable_division_ways();
  int checked = 0;
  for (std::size_t i = 0; i < primes.size(); ++i) {
    const std::uint64_t p = primes[i];
    const std::size_t group = i / GROUP * GROUP;
    for (const int bits : {32, 40, 52}) {
      const std::uint64_t v = p * testing::primes_near((std::uint64_t{1} << bits) / p - 1, 1)[0];
      for (std::size_t w = 0; w < ways.count; ++w) {
        const DivisionWay way = ways.ways[w];
        const auto name = DIVISION_WAY_NAMES[static_cast<std::size_t>(way)];
        ASSERT_EQ(first_trial_hit(way, v, 0), group) << name << " on " << v;
        ASSERT_EQ(first_trial_hit(way, v, group), group) << name << " on " << v;
        if (group + GROUP < places) {
          ASSERT_EQ(first_trial_hit(way, v, group + GROUP), places) << name << " on " << v;
        }
        ++checked;
      }
    }
  }
  // Several small factors: the first group counts; none: the end.
  constexpr std::uint64_t BELOW_40 = (std::uint64_t{1} << 40) - 1;  // 3 5^2 11 17 31 41 61681
  for (std::size_t w = 0; w < ways.count; ++w) {
    EXPECT_EQ(first_trial_hit(ways.ways[w], BELOW_40, 0), 0U);
    EXPECT_EQ(first_trial_hit(ways.ways[w], BELOW_40, GROUP), GROUP);  // 31 and 41
    EXPECT_EQ(first_trial_hit(ways.ways[w], testing::primes_near(BELOW_40, 1)[0], 0), places);
  }
  EXPECT_EQ(checked, static_cast<int>(primes.size() * 3 * ways.count));
}

TEST(TrialDivision, TwoWordsAreDividedUntilTheRestFitsAWord) {
  // 2^5 x 3^2 x 8191 x (2^64 - 59): the rest after the small primes fits a
  // word, and the small primes below 8192 come out with their exponents.
  const U128 p64 = oracle::number_128("18446744073709551557");
  U128 value = U128(32 * 9 * 8191) * p64;
  std::array<PrimePower, MOST_WIDE_PRIMES> out;
  const std::size_t count = divide_out_small_primes(value, out);
  ASSERT_EQ(count, 3U);
  EXPECT_EQ(out[0], (PrimePower{2, 5}));
  EXPECT_EQ(out[1], (PrimePower{3, 2}));
  EXPECT_EQ(out[2], (PrimePower{8191, 1}));
  EXPECT_EQ(value, p64);
}

}  // namespace
}  // namespace lcm
