// SPDX-License-Identifier: MIT
// Prime powers put in order and each prime joined into one entry: how a
// factorisation's powers, found in any order, become its list, and how the
// powers of many factorisations become the LCM's (cli/list_lcm.hpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "base/prime_power.hpp"

namespace lcm {

inline constexpr auto BY_PRIME = [](const auto& a, const auto& b) { return a.prime < b.prime; };

// Puts powers in order of prime: nothing to do for one ascending run; for
// two short ones (a pair's factorisations), each power of the second moved
// back into place, which needs no room beside them (a merge into an array
// of powers first zeroed that array, 2% of a uniform 40-bit pair's time on an AMD EPYC);
// a sort for anything else.
template <typename Power>
void order_by_prime(std::span<Power> powers) {
  const auto middle = std::is_sorted_until(powers.begin(), powers.end(), BY_PRIME);
  if (middle == powers.end()) return;
  constexpr std::size_t SHORT = 2 * MOST_WIDE_PRIMES;
  if (powers.size() <= SHORT && std::is_sorted(middle, powers.end(), BY_PRIME)) {
    // Invariant: the powers before next are in order.
    for (auto next = middle; next != powers.end(); ++next) {
      const Power moving = *next;
      auto hole = next;
      for (; hole != powers.begin() && BY_PRIME(moving, *(hole - 1)); --hole) *hole = *(hole - 1);
      *hole = moving;
    }
    return;
  }
  std::sort(powers.begin(), powers.end(), BY_PRIME);
}

// Puts powers in order of prime and each prime once, its exponents joined
// by combine, at the front.
// Returns: how many distinct primes there are.
template <typename Power, typename Combine>
std::size_t gather_primes(std::span<Power> powers, Combine combine) {
  order_by_prime(powers);
  std::size_t count = 0;
  for (const Power& power : powers) {
    if (count > 0 && powers[count - 1].prime == power.prime) {
      powers[count - 1].exponent = combine(powers[count - 1].exponent, power.exponent);
    } else {
      powers[count++] = power;
    }
  }
  return count;
}

}  // namespace lcm
