// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "arith/arith.hpp"

namespace lcm {

std::int32_t larger_of(std::int32_t x, std::int32_t y) { return y >= x ? y : x; }

void merge_lcm(std::int32_t a, std::int32_t b, const FactorTables& tables,
               FactorArray primes, FactorArray exponents) {
  // Each number's own factorisation needs no more than its distinct primes
  // and the terminating 0, not a whole table's worth of slots.
  struct Factors {
    std::array<std::int32_t, NUMBER_FACTOR_SLOTS> primes;
    std::array<std::int32_t, NUMBER_FACTOR_SLOTS> exponents;
  };
  Factors first;
  Factors second;
  const std::int32_t first_count =
      factorize_into(tables, first.primes, first.exponents, a);
  const std::int32_t second_count =
      factorize_into(tables, second.primes, second.exponents, b);

  // Each list ends in a sentinel above every prime below 2^31, compared as
  // unsigned: END_MARKER cannot serve, as a remainder prime of a number above
  // it may exceed it.
  constexpr std::uint32_t SENTINEL = std::numeric_limits<std::uint32_t>::max();
  first.primes[first_count] = static_cast<std::int32_t>(SENTINEL);
  second.primes[second_count] = static_cast<std::int32_t>(SENTINEL);
  // Invariant: the output holds, ascending, every prime of either list that
  // lies below both cursors' primes, each with its larger exponent. Each step
  // takes the smaller of the two primes, or the common one from both,
  // without a branch on which: the comparisons are coin tosses.
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t k = 0;
  while ((i < static_cast<std::size_t>(first_count)) |
         (j < static_cast<std::size_t>(second_count))) {
    const auto p = static_cast<std::uint32_t>(first.primes[i]);
    const auto q = static_cast<std::uint32_t>(second.primes[j]);
    // 1 where the list gives the step's prime, else 0; its negation masks
    // the list's exponent and the flag itself moves the cursor: arithmetic,
    // where conditions on the exponents and cursors compile to branches. The
    // prime is a lone std::min, which compiles to a conditional move.
    const auto from_first = static_cast<std::int32_t>(p <= q);
    const auto from_second = static_cast<std::int32_t>(q <= p);
    primes[k] = static_cast<std::int32_t>(std::min(p, q));
    exponents[k] = larger_of(first.exponents[i] & -from_first,
                             second.exponents[j] & -from_second);
    i += static_cast<std::size_t>(from_first);
    j += static_cast<std::size_t>(from_second);
    ++k;
  }
  primes[k] = 0;
  exponents[k] = 0;
}

}  // namespace lcm
