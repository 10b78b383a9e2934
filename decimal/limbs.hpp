// SPDX-License-Identifier: MIT
// Inside decimal_of_product: whole numbers in base 10^9 and their product by
// two methods, each the faster over its range of lengths. Exposed so that
// tests compare the methods on both sides of the threshold; the command
// line only calls decimal_of_product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"

namespace lcm {

// A whole number in base 10^9, least significant limb first, each limb below
// LIMB_BASE; the empty number is 0.
inline constexpr std::uint32_t LIMB_BASE = 1000000000;
using Limbs = Buffer<std::uint32_t>;

// How two numbers are multiplied.
enum class Multiplication {
  schoolbook,  // every limb by every limb: quadratic
  transform,   // number-theoretic transforms modulo three primes, joined
               // by the Chinese remainder theorem: n log n
  automatic,   // by the shorter operand's length: the faster
};

// How the transforms run: portable C++, or eight values an operation on
// processors with AVX2 (where this build has the copies).
enum class TransformWay { portable, avx2 };

// The length (in limbs, of the shorter operand) from which automatic turns
// from the schoolbook to the transforms, by the transforms' way: where their
// times cross (both of 120 limbs: 5.5 us by the schoolbook, 6.3 by AVX2
// transforms of 256; both of 384: about 68 us either way, the portable
// transforms being of 1024). Karatsuba's method beat neither at any length.
inline constexpr std::size_t TRANSFORM_FROM_AVX2 = 120;
inline constexpr std::size_t TRANSFORM_FROM_PORTABLE = 384;

// Returns: the threshold of way.
std::size_t transform_from(TransformWay way);

// The longest product the transforms take, in limbs: 2^20, 9.4 million
// digits, the longest the tests run, with room beyond the longest a list
// of the command line's needs (2^19). Their primes' roots of unity and the
// bound of the Chinese remainder theorem on a coefficient would serve to
// 2^23; a longer product ends the process with a message in every build.
inline constexpr std::size_t LONGEST_TRANSFORM = std::size_t{1} << 20;

// The transforms' tables of roots of unity, grown to the longest product
// asked for and kept, so that a tree of products computes them once; the
// way, chosen by what the processor reports when they are first grown; and
// the transforms' arrays, kept so that each product does not allocate (and
// the system zero) its memory anew: one per prime, and one for the second
// factor.
struct TransformTables {
  std::size_t length = 0;  // the transform length the tables serve, a power of 2
  TransformWay way = TransformWay::portable;
  Buffer<std::uint32_t> forward[3];
  Buffer<std::uint32_t> inverse[3];
  Buffer<std::uint32_t> residues[3];
  Buffer<std::uint32_t> factor;
};

// Grows tables to serve transforms of length n; the first call also
// chooses the way.
// Preconditions: n is a power of 2; above LONGEST_TRANSFORM the process
// ends with a message.
void prepare_transforms(TransformTables& tables, std::size_t n);

// Returns: a * b by the transforms, without leading zero limbs. A product
// of more than LONGEST_TRANSFORM limbs ends the process with a message.
// Preconditions: a and b are not empty and have no leading zero limb.
Limbs transform_product(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                        TransformTables& tables);

// Multiplies number by factor in place, leaving no leading zero limb.
void multiply_by_word(Limbs& number, U128 factor);

// Returns: the product of factors, a balanced tree of products (1 for
// none), without leading zero limbs.
// Preconditions: as for decimal_of_product.
Limbs product_limbs(std::span<const PrimePower> factors, TransformTables& tables);

// Returns: the decimal digits of number, without leading zeros (none for
// 0).
Buffer<char> digits_of(std::span<const std::uint32_t> number);

// Returns: a * b, without leading zero limbs.
// Preconditions: a and b are numbers as above; tables is the same object
// across the
// calls that may share it.
Limbs multiply(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
               TransformTables& tables, Multiplication method = Multiplication::automatic);

}  // namespace lcm
