// SPDX-License-Identifier: MIT
// Deterministic primality test for 32-bit values, used to stop trial division
// as soon as what is left of a number is prime.
#pragma once

#include <cstdint>

namespace lcm {

// Returns: the inverse of odd modulo 2^32, so that odd * inverse == 1 there.
// Preconditions: odd is odd.
constexpr std::uint32_t word_inverse(std::uint32_t odd) {
  // Newton's iteration doubles the correct low bits of the inverse each step;
  // an odd number is its own inverse modulo 8 (3 bits): 3, 6, 12, 24, 48.
  std::uint32_t inverse = odd;
  for (int i = 0; i < 4; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}
static_assert(word_inverse(46337) * 46337U == 1U);

// Returns: whether n is prime (a strong probable-prime test to base 2, and a
// lookup among the 1736 composites below 2^31 that pass it).
// Preconditions: n is odd and 2 < n < 2^31.
bool is_prime_odd(std::uint32_t n);

}  // namespace lcm
