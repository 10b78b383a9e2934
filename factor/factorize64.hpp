// SPDX-License-Identifier: MIT
// The factorisation of one word, inside factorize_wide: after trial
// division, each composite left is split by the method its size calls
// for, with the arithmetic that size allows.
#pragma once

#include <cstdint>

#include "modular/montgomery.hpp"

namespace lcm {

// ---------------------------------------------------------------------------
// Tunables, with the measurement behind each (AMD EPYC).
//
// The sizes where the regimes change. Rho is as fast as the curves or faster
// below CURVES_FROM (balanced semiprimes: 40 bits 9.4 us either way, 42
// bits 12.7 us by rho and 11.6 by curves, 44 bits 17.6 and 14.1); from
// REDUCED_FROM the lazy arithmetic no longer has room (Montgomery64's
// LAZY_BELOW); above LARGE_CURVES_FROM the factor left is mostly about 31
// bits, which larger bounds find with fewer curves, while below they cost
// more than they find.
inline constexpr std::uint64_t CURVES_FROM = std::uint64_t{1} << 42;
inline constexpr std::uint64_t REDUCED_FROM = std::uint64_t{1} << 60;
inline constexpr std::uint64_t LARGE_CURVES_FROM = std::uint64_t{1} << 61;
static_assert(REDUCED_FROM == Montgomery64::LAZY_BELOW, "the lazy regime is the lazy view's");

// A number from EARLY_FROM left with no prime factor in the first
// EARLY_GROUPS groups of trial division (below 59) is tested for primality
// there: from 2^60 it is prime about one time in eleven, and its test costs
// little beside the curves that a composite then needs; a prime skips the
// rest of trial division, and a composite that the rest leaves whole is not
// tested again (64-bit primes 22% faster, uniform 64-bit numbers 1% slower,
// AMD EPYC). On an Intel Xeon (Sapphire Rapids class), BM_factorize_wide_
// uniform64, _semiprimes, _primes64 and _uniform40 (ns, medians of 5) from
// 2^60: 5504 / 47320 / 558 / 563; from 2^56: 5452 / 46980 / 564 / 567; from
// 2^62: 5288 / 45900 / 549 / 563: within the noise.
inline constexpr std::size_t EARLY_GROUPS = 2;
inline constexpr std::uint64_t EARLY_FROM = std::uint64_t{1} << 60;

// How a composite's size decides the method and its arithmetic:
enum class Regime {
  rho,             // below 2^42: Pollard-Brent rho, lazy arithmetic
  lazy_curves,     // 2^42 to 2^60: elliptic curves (B1 125, B2 5000), lazy
  reduced_curves,  // 2^60 to 2^61: the same curves, every result reduced
  large_curves,    // from 2^61 (62 bits): curves with B1 165, B2 8000, reduced
};

// Returns: the regime of n.
Regime regime_of(std::uint64_t n);

// Which methods find_factor may use; tests switch them off to reach the
// fallbacks: curves, then rho, then trial division, which always ends it.
struct SplitMethods {
  bool curves = true;
  bool rho = true;
};

// Returns: a factor of n strictly between 1 and n: from the curves (in
// their regimes), else from rho, else from trial division by the odd
// numbers from TRIAL_BOUND up to n's square root.
// Preconditions: n is odd, composite, above 2^31 and has no prime factor
// below TRIAL_BOUND. A prime n ends the process with a message: trial
// division finds nothing to its root.
std::uint64_t find_factor(std::uint64_t n, SplitMethods methods = {});

}  // namespace lcm
