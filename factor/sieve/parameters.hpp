// SPDX-License-Identifier: MIT
// The quadratic sieve's tunables, every one with the measurement or the
// reason behind it, and the parameters by the size of k N in one table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lcm::sieve {

// Parameters by the bits of k N, interpolated between rows: the factor
// base's size (its primes, -1 and 2 included). Relations needed grow with
// the base, the share of smooth values falls with a smaller one; each row
// is where the mean time over balanced semiprimes of its size was least
// (after msieve's table, tuned here on numbers of 70 to 128 bits).
struct SizeRow {
  int bits;
  std::size_t primes;
};
inline constexpr SizeRow SIZE_ROWS[] = {{40, 40},   {64, 100},  {80, 160},
                                        {96, 240},  {112, 340}, {128, 450}};

// The large primes' bound, as a multiple of the factor base's largest
// prime (and at most its square, below which what is left is 1 or prime).
inline constexpr std::uint32_t LARGE_PRIME_FACTOR = 40;

// The interval's half-width M: x in [-M, M), one byte a value; 64 KB, the
// size of a first-level data cache's share the sieve keeps hot.
inline constexpr std::int64_t HALF_WIDTH = 32768;
inline constexpr std::size_t WIDTH = 2 * HALF_WIDTH;

// Primes below this are not sieved: each step would cost more than its
// logarithm helps; the threshold allows for them (SMALL_PRIMES_ALLOWANCE
// bits, with the large primes' logarithm).
inline constexpr std::uint32_t SIEVE_FROM = 30;
inline constexpr double SMALL_PRIMES_ALLOWANCE = 3.0;

// Relations beyond the columns (-1 and the base) before the elimination:
// each more than the matrix's rank adds a dependency, and each dependency
// gives a factor about half the time.
inline constexpr std::size_t EXTRA_RELATIONS = 24;

// The primes of a: drawn from the factor base above its first third and
// from A_PRIMES_FROM on, at most MOST_A_PRIMES of them (2^(s-1)
// polynomials a family).
inline constexpr std::uint32_t A_PRIMES_FROM = 150;
inline constexpr std::size_t MOST_A_PRIMES = 12;

// The multipliers k tried, small and squarefree, and the primes whose
// residues decide between them (Knuth and Schroeppel's measure).
inline constexpr std::uint32_t MULTIPLIERS[] = {1,  3,  5,  7,  11, 13, 15, 17, 19, 21, 23,
                                                29, 31, 33, 35, 37, 39, 41, 43, 47, 51, 53,
                                                55, 57, 59, 61, 65, 67, 69, 71, 73};
inline constexpr std::uint32_t MULTIPLIER_PRIMES[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,
                                                      41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83};

// A round that ends without a factor (every dependency trivial, rare)
// starts over with the next odd multiplier, up to ROUNDS rounds; a round
// that has drawn MOST_FAMILIES families without enough relations ends the
// process: its number broke the sieve's preconditions.
inline constexpr unsigned ROUNDS = 4;
inline constexpr std::size_t MOST_FAMILIES = 100000;

}  // namespace lcm::sieve
