// SPDX-License-Identifier: MIT
// Lenstra's elliptic-curve method: the hard 64-bit composites, whose
// smallest prime factor has 20 to 32 bits, split in tens of microseconds
// where rho needs hundreds; and the factors up to about 45 bits of 128-bit
// composites.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/u128.hpp"
#include "workers/helpers.hpp"

namespace lcm {

// ---------------------------------------------------------------------------
// Tunables, with the measurement behind each (AMD EPYC).

// A set of curves: stage one to b1, stage two to b2 by baby and giant steps
// on wheel, up to batches batches of CURVE_LANES curves.
struct CurvePlan {
  unsigned b1;
  unsigned b2;
  unsigned wheel;
  unsigned batches;
};

// Curves run side by side, CURVE_LANES at a time: each step of one curve
// waits on the product before it, so independent curves keep the
// multiplier busy. On an Intel Xeon (Sapphire Rapids class), medians of 5
// of BM_factorize_wide_uniform64 and _semiprimes (ns), BM_factorize_128_p48
// and BM_curves_128_p40 (ms): 2 lanes 5429 / 46930 / 13.4 / 2.18; 3 lanes
// 5871 / 47400 / 15.5 / 2.33; 4 lanes 6075 / 50480 / 15.3 / 2.39 (more
// points to keep than registers).
inline constexpr std::size_t CURVE_LANES = 2;

// One word: two cheap curves first, which find the factors below about 2^20
// that uniform numbers mostly have; then up to 64 batches of the large ones
// (a factor below 2^32 has needed about 15 curves on average), their bounds
// by regime: from 2^61 the factor left is mostly about 31 bits, which
// larger bounds find with fewer curves.
inline constexpr CurvePlan CHEAP_CURVES = {27, 800, 30, 1};
inline constexpr CurvePlan CURVES_64 = {125, 5000, 210, 64};
inline constexpr CurvePlan LARGE_CURVES_64 = {165, 8000, 210, 64};

// Two words: levels, each with bounds for factors of about its bits and
// curves enough, each level's sigmas apart, to find one of them most times.
// Chosen by the mean time over products of a prime of 38 to 40 bits and one
// of 88 (1.84 ms), of 46 to 48 bits and one of 80 (10.5 ms, counting the
// sieve's 40 for the few the curves miss), and the curves' cost when all
// fail on a product of two 64-bit primes (23 ms), against earlier levels
// (2.07, 10.2 and 42 ms in the same run): fewer curves at the smallest
// levels, B1 400 and 1000 rather than 350, 800 and 1800, B2 50 B1
// throughout (100 B1 was no faster).
struct CurveLevel {
  unsigned bits;
  CurvePlan plan;
};
inline constexpr CurveLevel LEVELS_128[] = {
    {20, {60, 3000, 30, 2}},      {25, {150, 7500, 210, 3}},     {30, {400, 20000, 210, 12}},
    {38, {1000, 50000, 210, 14}}, {45, {2500, 125000, 210, 18}},
};

// From the level of HELPED_CURVE_BITS on, a level's batches are shared with
// helper threads where processors are spare: the levels below take under
// 0.3 ms together, too little to start threads for.
inline constexpr unsigned HELPED_CURVE_BITS = 30;
// The curves' sigmas: the cheap curves take CHEAP_SIGMA and the next; the
// large ones FIRST_SIGMA, FIRST_SIGMA + 1, ... two to a batch; the
// two-word levels from FIRST_SIGMA_128 on.
inline constexpr std::uint64_t CHEAP_SIGMA = 1000;
inline constexpr std::uint64_t FIRST_SIGMA = 6;
inline constexpr std::uint64_t FIRST_SIGMA_128 = 100;

// ---------------------------------------------------------------------------

// Returns: a factor of n strictly between 1 and n, or 0 when every curve
// tried failed (rare: the caller then has to split n another way; a prime n
// always gives 0).
// Preconditions: n is odd and n > 2^31.
std::uint64_t ecm_factor(std::uint64_t n);

// Returns: ecm_factor(n) with at most batches batches of the large curves,
// so that a test can tell which curves find a factor.
// Preconditions: as for ecm_factor.
std::uint64_t ecm_factor(std::uint64_t n, unsigned batches);

// Returns: a factor of n strictly between 1 and n from the two-word curves
// whose levels suit factors up to effort bits (20, 25, ..., 45), or 0. The
// levels from HELPED_CURVE_BITS share their curves with a helper thread
// for each processor spare lends (none without spare).
// Preconditions: n is odd and above 2^64.
U128 ecm_factor_128(U128 n, unsigned effort, Spare* spare = nullptr);

}  // namespace lcm
