// SPDX-License-Identifier: MIT
// Arithmetic modulo a number by plain division, for where Montgomery's form
// (montgomery.hpp) does not pay: powers and square roots modulo the small
// primes of the sieve's factor base and of the transforms, and inverses,
// there and for the curves, once per batch of them.
#pragma once

#include <cstdint>

namespace lcm {

// Returns: base^exponent mod p, in [0, p).
// Preconditions: 0 < p < 2^32, so that a product of two residues fits a word.
constexpr std::uint64_t power_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t p) {
  std::uint64_t result = 1 % p;
  for (base %= p; exponent != 0; exponent >>= 1, base = base * base % p) {
    if ((exponent & 1U) != 0) result = result * base % p;
  }
  return result;
}

// Returns: a^-1 mod n, or 0 when a and n share a factor (for n = 1, 0).
// Extended Euclid on magnitudes: the coefficient of a in each remainder
// alternates in sign, so its magnitude is the previous one's plus the
// quotient times this one's, and never exceeds n. The remainders fall
// strictly, so the loop ends.
// Preconditions: n > 0; Word is an unsigned word (std::uint32_t,
// std::uint64_t, U128).
template <typename Word>
constexpr Word inverse_mod(Word a, Word n) {
  Word r0 = n;
  Word r1 = a % n;
  Word m0 = 0;
  Word m1 = 1;
  bool negative = false;  // the sign of r1's coefficient
  while (r1 > Word(1)) {
    const Word q = r0 / r1;
    const Word r = r0 - q * r1;
    const Word m = m0 + q * m1;
    r0 = r1;
    r1 = r;
    m0 = m1;
    m1 = m;
    negative = !negative;
  }
  if (r1 == Word(0)) return Word(0);
  return negative ? n - m1 : m1;
}

// Returns: a square root of a modulo the odd prime p, in [0, p): Tonelli
// and Shanks.
// Preconditions: p is an odd prime below 2^32; a is a nonzero square
// modulo p.
std::uint64_t sqrt_mod(std::uint64_t a, std::uint64_t p);

}  // namespace lcm
