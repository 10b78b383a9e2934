// SPDX-License-Identifier: MIT
// A prime with its exponent, the unit of every factorisation beyond 31 bits,
// and how many of them a number can have.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/u128.hpp"

namespace lcm {

// A prime and its exponent in a factorisation.
struct PrimePower {
  U128 prime;
  std::uint32_t exponent;
  friend bool operator==(const PrimePower&, const PrimePower&) = default;
};

// At most 15 distinct primes divide a number below 2^64: the product of the
// first 16, about 3.3 * 10^19, exceeds it; and at most 27 one below 2^128:
// the product of the first 28, about 2.6 * 10^40, exceeds it.
inline constexpr std::size_t MOST_PRIMES_64 = 15;
inline constexpr std::size_t MOST_WIDE_PRIMES = 27;
static_assert(std::uint64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 29 * 31 * 37 * 41 * 43 * 47 >
                  UINT64_MAX / 53,
              "sixteen distinct primes multiply beyond any 64-bit value");
static_assert(U128(std::uint64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 29 * 31 * 37 * 41 * 43 *
                   47) *
                      U128(std::uint64_t{53} * 59 * 61 * 67 * 71 * 73 * 79 * 83 * 89) >
                  U128_MAX / U128(std::uint64_t{97} * 101 * 103 * 107 * 109),
              "twenty-eight distinct primes multiply beyond any 128-bit value");

// Room for the factorisation of one number below 2^128.
using WideFactors = std::array<PrimePower, MOST_WIDE_PRIMES>;

}  // namespace lcm
