// SPDX-License-Identifier: MIT
// The LCM of a list, from its numbers' factorisations: every prime once,
// with its largest exponent.
#pragma once

#include <span>

#include "base/buffer.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"

namespace lcm {

// Replaces powers, the prime powers of any number of factorisations in any
// order, by the factorisation of their LCM: each prime once, ascending, with
// its largest exponent. Sorts once, so that a list of n numbers costs
// n log n, not the n^2 of merging one factorisation at a time.
void reduce_to_lcm(Buffer<PrimePower>& powers);

// The LCM as a number comes by gcds, without factoring (decimal_of_lcm):
// each number costs a pass over the LCM so far. A number below 2^64 may
// cost less factorised (decimal_of_lcm then starts from its prime
// powers): from 0.7 us for a prime to 50 us for a product of two 32-bit
// primes, which the sizes alone do not tell apart, so that the answer
// factorises such numbers while the time they took stays below that of
// their passes. Measured on an Intel Xeon (Sapphire Rapids class), bench/
// micro's BM_decimal_of_lcm and BM_factorize_wide_*:
//
// A pass costs GCD_NS_PER_GROUP a group of 18 digits for a number below
// 2^64 (10,000 primes from 2^63, 0.10 s, 5.3 * 10^7 groups).
inline constexpr double GCD_NS_PER_GROUP = 1.9;
// Factorising a number below 2^64 takes at least CHEAPEST_FACTOR_NS (a
// 64-bit prime, its proof: 0.7 us): below it a pass always costs less.
inline constexpr double CHEAPEST_FACTOR_NS = 700;
// The clock is read once in FACTOR_CHECK_EVERY factorised numbers, and
// factorising goes on while it has taken less than the passes it saves and
// FACTOR_WARM_UP_NS: a run's first factorisations are slower (their code
// and tables not yet in the caches), and judged by them alone, lists of
// 1,000 64-bit primes went by gcds, 1.30 times 1.3.0's time, where
// factorised they take 1.02 (bench/number_way.py).
inline constexpr std::size_t FACTOR_CHECK_EVERY = 16;
inline constexpr double FACTOR_WARM_UP_NS = 100000;

// Returns: the expected nanoseconds of a pass of the gcd way over the LCM
// so far for a number below 2^64 of numbers, on average over the list: half
// the numbers' bits, 60 bits a group.
double gcd_pass_ns(std::span<const U128> numbers);

}  // namespace lcm
