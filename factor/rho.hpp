// SPDX-License-Identifier: MIT
// Pollard's rho in Brent's form, for the composites below 2^42 and for
// those that the curves leave.
#pragma once

#include <cstdint>

namespace lcm {

// ---------------------------------------------------------------------------
// Tunables, with the measurement behind each (AMD EPYC).
//
// A gcd costs hundreds of cycles, a step about 15: rounds shorter than
// RHO_FIRST_GCD go without one, and the differences of a round are
// multiplied in batches of at least RHO_SMALLEST_BATCH, growing with the
// round to an eighth of it, before a gcd (composites of 32 to 40 bits:
// 2.87 us each, against 3.50 with a gcd after every round and every 128
// steps).
inline constexpr std::uint64_t RHO_FIRST_GCD = 32;
inline constexpr std::uint64_t RHO_SMALLEST_BATCH = 64;
// As a fallback, walks of up to RHO_LONGEST_WALK steps for c = 1, 2, ...,
// RHO_MOST_TRIES: no c has yet needed more than a few, nor any walk longer
// than a factor below 2^32 needs.
inline constexpr std::uint64_t RHO_LONGEST_WALK = std::uint64_t{1} << 26;
inline constexpr std::uint64_t RHO_MOST_TRIES = 64;

// Returns: a factor of n strictly between 1 and n from Pollard-Brent rho
// with x -> x^2 + c for c = 1, 2, ..., tries, each walk at most about
// 4 longest_walk steps; or 0 when none of the walks finds one.
// Preconditions: n is odd and above 2^31; tries <= 64.
std::uint64_t rho_factor(std::uint64_t n, std::uint64_t longest_walk, std::uint64_t tries);

}  // namespace lcm
