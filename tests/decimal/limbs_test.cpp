// SPDX-License-Identifier: MIT
// Products of numbers in base 10^9 by each method, on both sides of the
// threshold between them and of the transforms' lengths: the schoolbook
// against the oracle's digits, the transforms (by every way this processor
// runs) against the schoolbook, and long products, beyond the schoolbook's
// reach, against their residues modulo primes.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/oracle.hpp"
#include "decimal/limbs.hpp"

namespace lcm {
namespace {

const bool EMULATED = std::getenv("LCM_TEST_EMULATED") != nullptr;

// A number of length limbs: random, or every limb 10^9 - 1 (the largest
// coefficients the transforms meet); the top limb not 0.
Limbs number_of(std::size_t length, std::mt19937_64& random, bool largest = false) {
  Limbs number;
  for (std::size_t i = 0; i < length; ++i) {
    number.push_back(largest ? LIMB_BASE - 1 : static_cast<std::uint32_t>(random() % LIMB_BASE));
  }
  if (!number.empty() && number.back() == 0) number.back() = 1;
  return number;
}

std::string decimal_of(std::span<const std::uint32_t> limbs) {
  if (limbs.empty()) return "0";
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    text += std::string(9 - limb.size(), '0') + limb;
  }
  return text;
}

// The ways of the transforms this processor runs.
std::vector<TransformWay> transform_ways() {
  TransformTables probe;
  prepare_transforms(probe, 2);
  std::vector<TransformWay> ways = {TransformWay::portable};
  if (probe.way != TransformWay::portable) ways.push_back(probe.way);
  return ways;
}

Limbs product_by(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                 Multiplication method, TransformWay way) {
  TransformTables tables;
  prepare_transforms(tables, 2);
  tables.way = way;
  return multiply(a, b, tables, method);
}

// The schoolbook against digit-by-digit products, up to where it stops
// being used, lopsided and with the largest limbs too.
TEST(Multiply, TheSchoolbookAgreesWithTheOracle) {
  std::mt19937_64 random(34);
  for (const std::size_t length : {1, 2, 3, 15, 16, 17, 33, 119, 120, 121, 383, 384}) {
    for (const bool largest : {false, true}) {
      const Limbs a = number_of(length, random, largest);
      const Limbs b = number_of(length % 7 + 1, random, largest);
      const Limbs c = number_of(length, random, largest);
      TransformTables tables;
      const std::string ab = decimal_of(multiply(a, b, tables, Multiplication::schoolbook));
      const std::string ac = decimal_of(multiply(a, c, tables, Multiplication::schoolbook));
      EXPECT_EQ(ab, oracle::product_of_decimals(decimal_of(a), decimal_of(b))) << length;
      EXPECT_EQ(ac, oracle::product_of_decimals(decimal_of(a), decimal_of(c))) << length;
    }
  }
}

// Each method against the schoolbook, and automatic too, around each
// threshold and where the transforms' length doubles (products of 2^k and
// 2^k + 1 limbs), squares among them.
TEST(Multiply, EveryMethodAgreesAroundEachThreshold) {
  std::mt19937_64 random(35);
  std::vector<std::pair<std::size_t, std::size_t>> sizes;
  for (const std::size_t threshold : {TRANSFORM_FROM_AVX2, TRANSFORM_FROM_PORTABLE}) {
    for (const std::size_t length : {threshold - 1, threshold, threshold + 1}) {
      sizes.push_back({length, length});
      sizes.push_back({3 * length, length});
    }
  }
  for (const std::size_t half : {64, 512, 2048}) {
    sizes.push_back({half, half});          // a product of 2^k limbs: n = 2^k
    sizes.push_back({half, half + 1});      // and one more: n = 2^(k+1)
  }
  sizes.push_back({1, 1});
  sizes.push_back({5000, 1});
  for (const auto& [long_length, short_length] : sizes) {
    for (const bool largest : {false, true}) {
      const Limbs a = number_of(long_length, random, largest);
      const Limbs b = number_of(short_length, random, largest);
      const Limbs expected = product_by(a, b, Multiplication::schoolbook, TransformWay::portable);
      const Limbs square = product_by(a, a, Multiplication::schoolbook, TransformWay::portable);
      for (const TransformWay way : transform_ways()) {
        for (const Multiplication method : {Multiplication::transform, Multiplication::automatic}) {
          const Limbs product = product_by(a, b, method, way);
          EXPECT_TRUE(std::equal(product.begin(), product.end(), expected.begin(), expected.end()))
              << long_length << " x " << short_length;
          const Limbs squared = product_by(a, a, method, way);
          EXPECT_TRUE(std::equal(squared.begin(), squared.end(), square.begin(), square.end()))
              << long_length << " squared";
        }
      }
    }
  }
}

// Long products, from 2^14 limbs up to the longest the transforms take
// (more than the largest list's LCM needs), by their residues modulo primes
// near 2^61, and the ways against each other.
TEST(Multiply, LongProductsKeepTheirResidues) {
  std::mt19937_64 random(36);
  const std::uint64_t moduli[] = {2305843009213693951U, 2305843009213693921U, 1000000007U};
  for (const std::size_t length : {std::size_t{1} << 14, LONGEST_TRANSFORM / 2}) {
    if (EMULATED && length > (std::size_t{1} << 14)) continue;
    for (const bool largest : {false, true}) {
      // The longest: a product of LONGEST_TRANSFORM limbs exactly.
      const Limbs a = number_of(length, random, largest);
      const Limbs b = number_of(length == LONGEST_TRANSFORM / 2 ? length : length - 3, random,
                                largest);
      Limbs first;
      for (const TransformWay way : transform_ways()) {
        const Limbs product = product_by(a, b, Multiplication::transform, way);
        for (const std::uint64_t m : moduli) {
          EXPECT_EQ(oracle::limbs_mod(product, m),
                    oracle::times_mod(oracle::limbs_mod(a, m), oracle::limbs_mod(b, m), m))
              << length << " limbs";
        }
        if (first.empty()) first.append(product);
        EXPECT_TRUE(std::equal(product.begin(), product.end(), first.begin(), first.end()));
      }
    }
  }
}

// Factors of one word and of two, with each count of base-10^9 parts (up
// to five: 10^36 and above) and at the edges of each.
TEST(MultiplyByWord, AgreesWithTheOracle) {
  std::mt19937_64 random(37);
  std::vector<U128> factors = {U128(1),
                               U128(999999999),
                               U128(1000000000),
                               U128(UINT64_MAX - 58),
                               U128(UINT64_MAX),
                               U128(1, 0),
                               oracle::number_128("999999999999999999999999999"),
                               oracle::number_128("1000000000000000000000000000000000000"),
                               (U128(1) << 127) - U128(1),
                               U128_MAX};
  for (int i = 0; i < 6; ++i) factors.push_back(U128(random(), random()) >> (random() % 64));
  for (const U128 factor : factors) {
    for (const std::size_t length : {1, 2, 3, 40}) {
      for (const bool largest : {false, true}) {
        Limbs number = number_of(length, random, largest);
        const std::string before = decimal_of(number);
        multiply_by_word(number, factor);
        EXPECT_EQ(decimal_of(number),
                  oracle::product_of_decimals(before, oracle::decimal_128(factor)))
            << oracle::decimal_128(factor);
      }
    }
  }
}

// A product longer than the transforms take ends the process, in every
// build, rather than be formed with roots of too low an order.
TEST(Multiply, BeyondTheLongestTransformStopsTheProcess) {
#if !defined(_WIN32)
  if (EMULATED) GTEST_SKIP() << "no death tests emulated";
  std::mt19937_64 random(38);
  const Limbs a = number_of(LONGEST_TRANSFORM / 2 + 1, random);
  const Limbs b = number_of(LONGEST_TRANSFORM / 2, random);
  TransformTables tables;
  EXPECT_DEATH(static_cast<void>(multiply(a, b, tables, Multiplication::transform)),
               "the transforms' length");
  EXPECT_DEATH(prepare_transforms(tables, 2 * LONGEST_TRANSFORM), "the transforms' length");
#else
  GTEST_SKIP() << "no death tests on Windows";
#endif
}

}  // namespace
}  // namespace lcm
