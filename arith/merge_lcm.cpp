// SPDX-License-Identifier: MIT
#include <array>
#include <cstdint>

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

  // The lists end by their counts, not by a sentinel prime: a remainder prime
  // of a number above END_MARKER may itself exceed any sentinel below 2^31.
  std::int32_t i = 0;
  std::int32_t j = 0;
  std::int32_t k = 0;
  while (i < first_count || j < second_count) {
    if (j == second_count ||
        (i < first_count && first.primes[i] < second.primes[j])) {
      primes[k] = first.primes[i];
      exponents[k] = first.exponents[i];
      ++i;
    } else if (i == first_count || second.primes[j] < first.primes[i]) {
      primes[k] = second.primes[j];
      exponents[k] = second.exponents[j];
      ++j;
    } else {
      primes[k] = first.primes[i];
      exponents[k] = larger_of(first.exponents[i], second.exponents[j]);
      ++i;
      ++j;
    }
    ++k;
  }
  primes[k] = 0;
  exponents[k] = 0;
}

}  // namespace lcm
