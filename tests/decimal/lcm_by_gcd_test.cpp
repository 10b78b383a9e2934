// SPDX-License-Identifier: MIT
// The LCM of a list by gcds, against the oracle's digit-by-digit LCM.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/u128.hpp"
#include "decimal/decimal.hpp"
#include "support/oracle.hpp"

namespace lcm {
namespace {

constexpr U128 MAX128(~std::uint64_t{0}, ~std::uint64_t{0});
constexpr U128 M127(~std::uint64_t{0} >> 1, ~std::uint64_t{0});  // 2^127 - 1, a prime
constexpr std::uint64_t P64 = 18446744073709551557U;  // the largest prime below 2^64
constexpr std::uint64_t Q64 = 18446744073709551533U;  // the one before it
constexpr std::uint64_t R64 = 18446744073709551521U;  // and the one before that

std::string lcm_text(const std::vector<U128>& numbers) {
  const Buffer<char> digits = decimal_of_lcm(numbers);
  return {digits.begin(), digits.end()};
}

// Lists that reach each way a number is taken: while the LCM fits two
// words, and after, by wide and by narrow moduli, with factors shared
// between numbers of every size, repeats, 1s and powers of 2.
TEST(DecimalOfLcm, AgreesWithTheOracleOnChosenLists) {
  const std::vector<std::vector<U128>> lists = {
      {},
      {1},
      {1, 1, 1},
      {12, 18},
      {U128(1) << 127},
      {U128(1) << 127, 3, U128(1) << 5},
      {MAX128},
      {MAX128, MAX128 - 1},
      {MAX128, MAX128, MAX128},
      {M127, M127 * U128(2), 3},
      // Three 64-bit primes two at a time: each shares a word with each.
      {U128(P64) * U128(Q64), U128(Q64) * U128(R64), U128(R64) * U128(P64)},
      // The LCM outgrows two words, then narrow moduli share its factors.
      {M127, MAX128, 9, 27, 81 * 5, 7 * 11 * 13, 1000000007, U128(P64), U128(P64) * U128(3)},
      // A wide modulus dividing the LCM once it has limbs, and one sharing
      // half of it.
      {M127, MAX128, U128(P64) * U128(Q64), U128(Q64), U128(Q64) * U128(R64), M127 * U128(2)},
      {M127, MAX128 / U128(3), MAX128 / U128(5), MAX128 / U128(17), MAX128 / U128(257)},
  };
  for (const std::vector<U128>& numbers : lists) {
    EXPECT_EQ(lcm_text(numbers), oracle::lcm_decimal(numbers)) << numbers.size() << " numbers";
  }
}

// Random lists of every length up to several blocks and folds, built from a
// small pool of factors of 5 to 64 bits so that most pairs share some.
TEST(DecimalOfLcm, AgreesWithTheOracleOnListsOfSharedFactors) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> pool;
  for (int i = 0; i < 24; ++i) pool.push_back((random() >> (random() % 60)) | 17);
  for (const std::size_t length : {2, 3, 9, 17, 40, 120, 300}) {
    std::vector<U128> numbers;
    for (std::size_t i = 0; i < length; ++i) {
      U128 number(1);
      for (;;) {
        const U128 factor(pool[random() % pool.size()]);
        const U256 product = multiply_full(number, factor);
        if (product.high != U128(0)) break;
        number = product.low;
        if (random() % 4 == 0) break;
      }
      if (random() % 3 == 0) {
        number <<= std::min(128 - number.bit_width(), 1 + static_cast<int>(random() % 9));
      }
      numbers.push_back(number);
    }
    EXPECT_EQ(lcm_text(numbers), oracle::lcm_decimal(numbers)) << length << " numbers";
  }
}

// An LCM of many segments (a segment is 288 digits), then numbers that
// share a word with it or divide it, below 2^64 (near it too, where the
// narrow reduction carries) and above: each residue must hold across the
// segments' joins.
TEST(DecimalOfLcm, AgreesWithTheOracleAcrossSegments) {
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> words;
  for (int i = 0; i < 40; ++i) words.push_back(random() | (std::uint64_t{1} << 63) | 1);
  std::vector<U128> numbers;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    numbers.push_back(U128(words[i]) * U128(words[i + 1]));
  }
  for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
    numbers.push_back(U128(words[i]) * U128(words[i + 1]));
    numbers.push_back(U128(words[i]));
    numbers.push_back(U128(words[i] % 1000003 | 1) * U128(3));
  }
  for (int i = 0; i < 20; ++i) numbers.push_back(U128(random() | 1));
  EXPECT_EQ(lcm_text(numbers), oracle::lcm_decimal(numbers));
}

// The LCM of numbers already factorised, as prime powers, and of others:
// the powers short enough for two words and longer, 2 among them or not.
TEST(DecimalOfLcm, JoinsPrimePowersAndNumbers) {
  const std::vector<std::vector<PrimePower>> starts = {
      {},
      {{2, 5}},
      {{3, 4}, {7, 1}},
      {{2, 3}, {5, 2}, {U128(P64), 1}, {M127, 1}},
      {{3, 1}, {U128(Q64), 2}, {U128(R64), 1}, {1000000007, 3}},
  };
  const std::vector<U128> numbers = {12, U128(P64) * U128(3), U128(1) << 100, M127,
                                     U128(Q64) * U128(R64), 1000000007ULL * 1000000007ULL, 625};
  for (const std::vector<PrimePower>& start : starts) {
    std::vector<U128> all = numbers;
    for (const PrimePower& power : start) {
      U128 value(1);
      for (std::uint32_t e = 0; e < power.exponent; ++e) value = value * power.prime;
      all.push_back(value);
    }
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, numbers.size()}) {
      const auto split = static_cast<std::ptrdiff_t>(count);
      const std::vector<U128> some(numbers.begin(), numbers.begin() + split);
      const auto powers_from = static_cast<std::ptrdiff_t>(numbers.size());
      std::vector<U128> expected(all.begin() + powers_from, all.end());
      expected.insert(expected.end(), some.begin(), some.end());
      const Buffer<char> digits = decimal_of_lcm(start, some);
      EXPECT_EQ(std::string(digits.begin(), digits.end()), oracle::lcm_decimal(expected))
          << start.size() << " powers, " << count << " numbers";
    }
  }
}

// What a watcher sees: each number of the list once, counted from 1 and
// never falling, whatever repeats and 1s are dropped.
TEST(DecimalOfLcm, NotesEveryNumberInTurn) {
  std::vector<std::size_t> seen;
  const NumberWatch watch{[](void* context, std::size_t index) {
                            static_cast<std::vector<std::size_t>*>(context)->push_back(index);
                          },
                          &seen};
  const std::vector<U128> numbers = {5, 1, 5, M127, MAX128, 7, 9, 1, 11, 13, 15, 17, 19, 21, 23};
  (void)decimal_of_lcm(numbers, watch);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), numbers.size());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
}

}  // namespace
}  // namespace lcm
