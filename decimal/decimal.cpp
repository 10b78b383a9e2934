// SPDX-License-Identifier: MIT
#include "decimal/decimal.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/check.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "decimal/limbs.hpp"

namespace lcm {
namespace {

// Tunables, with the measurement behind each.
//
// Up to LEAF_FACTORS factors are multiplied one after another into one
// number, which needs one allocation where a tree of products needs one a
// product: the tree starts above them. On an Intel Xeon (Sapphire Rapids
// class), BM_decimal_of_a_list_lcm/10000 (ms) and BM_decimal_of_digits for
// 10^3, 10^4 and 10^6 digits (us), medians of 5: 16 factors 6.02 / 6.57 /
// 208 / 45730; 4: 6.04 / 6.73 / 204 / 46130; 8: 6.00 / 6.47 / 224 / 50720;
// 32: 6.11 / 7.47 / 211 / 47770; 64: 6.72 / 9.83 / 226 / 51590.
constexpr std::size_t LEAF_FACTORS = 16;

// A prime power's exponent: below 128, as a list's are.
constexpr std::uint32_t MOST_EXPONENT = 127;

// Returns: the product of factors, a balanced tree of products above the
// leaves: each joins two halves of about the same length.
Limbs product_of(std::span<const PrimePower> factors, TransformTables& tables) {
  if (factors.size() > LEAF_FACTORS) {
    const std::size_t half = factors.size() / 2;
    const Limbs low = product_of(factors.first(half), tables);
    const Limbs high = product_of(factors.subspan(half), tables);
    return multiply(low, high, tables);
  }
  Limbs result;
  result.push_back(1);
  for (const PrimePower& power : factors) {
    // A product a step: each step's cost is a pass over the leaf, which
    // squarings would save only for exponents well beyond MOST_EXPONENT.
    for (std::uint32_t e = 0; e < power.exponent; ++e) multiply_by_word(result, power.prime);
  }
  return result;
}

// Returns: an upper bound on the limbs of the product of factors: its bits
// times log10(2) / 9, and one.
std::size_t most_limbs(std::span<const PrimePower> factors) {
  std::uint64_t bits = 0;
  for (const PrimePower& power : factors) {
    bits += std::uint64_t{power.exponent} * static_cast<unsigned>(power.prime.bit_width());
  }
  return static_cast<std::size_t>(bits * 30103 / 100000 / 9 + 2);
}

}  // namespace

Limbs product_limbs(std::span<const PrimePower> factors, TransformTables& tables) {
  for (const PrimePower& factor : factors) {
    LCM_EXPECT(factor.prime >= U128(1) && factor.exponent >= 1 && factor.exponent <= MOST_EXPONENT,
               "bases from 1, exponents from 1 to 127");
  }
  // The roots for the largest transform, once: the top product's.
  if (const std::size_t limbs = most_limbs(factors); limbs >= 2 * TRANSFORM_FROM_AVX2) {
    prepare_transforms(tables, std::bit_ceil(std::min(limbs, LONGEST_TRANSFORM)));
  }
  Limbs number = product_of(factors, tables);
  LCM_EXPECT(!number.empty() && number.back() != 0, "a product without leading zero limbs");
  return number;
}

Buffer<char> decimal_of_product(std::span<const PrimePower> factors) {
  TransformTables tables;
  return digits_of(product_limbs(factors, tables));
}

}  // namespace lcm
